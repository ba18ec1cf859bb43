// A stand-in for the page's AudioContext under node, where there is none: enough for SDL's
// web audio driver to open at the rate asked for, so that SDL_mixer decodes for that format.
// Nothing is played; the sample tool only reads the decoded chunks.
if (typeof AudioContext === 'undefined') {
  globalThis.AudioContext = class {
    constructor(options) { this.sampleRate = options.sampleRate; this.state = 'running'; this.destination = {}; }
    createScriptProcessor() { return {connect() {}, disconnect() {}}; }
    resume() {}
    close() {}
  };
}
