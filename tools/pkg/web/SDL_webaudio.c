/* SDL 1.2's audio driver for a page: a Web Audio context at the rate the game opens. There
   is no audio thread (no threads or shared memory in the build): the page's main thread
   pulls SDL's callback, the mixer, one block at a time, as a sound card's interrupt would.
   Where the browser has AudioWorklet, the blocks are posted to a small player in the audio
   rendering thread that keeps a queue of a few blocks and asks for one more each time it has
   played one; elsewhere (or with SPRITEFW_WEB_AUDIO=scriptprocessor) a ScriptProcessor node
   pulls a block in its own handler. Samples are 16-bit, turned into the page's floats only at
   the end. Pages start their audio on a key press (browsers keep a context silent until the
   person does something); until then the mixer is not pulled. The page keeps what it played
   in Module.spritefwAudio (the path, blocks played, their loudest sample, the queue's depth
   and the blocks it ran dry), which is how a test hears a game. */
#include "SDL_config.h"

#ifdef SDL_AUDIO_DRIVER_WEB

#include <emscripten.h>

#include "SDL_audio.h"
#include "../SDL_audio_c.h"
#include "../SDL_sysaudio.h"

#define _THIS SDL_AudioDevice *_this

struct SDL_PrivateAudioData {
	Uint8 *mixbuf;
	Uint32 mixlen;
};

extern SDL_AudioDevice *current_audio;

/* One block for the page: the callback's samples, converted when SDL converts, or silence
   while paused. Called on the page's main thread, by either kind of node's handler. */
EMSCRIPTEN_KEEPALIVE Uint8 *WEBAUD_Pull(void)
{
	SDL_AudioDevice *audio = current_audio;
	Uint8 *buf;
	if (!audio || !audio->opened || !audio->hidden || !audio->hidden->mixbuf)
		return NULL;
	buf = audio->hidden->mixbuf;
	if (!audio->enabled || audio->paused) {
		SDL_memset(buf, audio->spec.silence, audio->hidden->mixlen);
		return buf;
	}
	if (audio->convert.needed) {
		SDL_memset(audio->convert.buf, audio->spec.silence, audio->convert.len);
		audio->spec.callback(audio->spec.userdata, audio->convert.buf, audio->convert.len);
		SDL_ConvertAudio(&audio->convert);
		SDL_memcpy(buf, audio->convert.buf, audio->convert.len_cvt < (int)audio->hidden->mixlen
		           ? (size_t)audio->convert.len_cvt : audio->hidden->mixlen);
	} else {
		SDL_memset(buf, audio->spec.silence, audio->hidden->mixlen);
		audio->spec.callback(audio->spec.userdata, buf, audio->hidden->mixlen);
	}
	return buf;
}

/* The page's side: a context at the rate asked for, and the node that plays the blocks the
   main thread pulls; 0 when the page has no such context. */
EM_JS(int, webaud_open, (int rate, int channels, int frames, int worklet), {
	var Context = typeof AudioContext !== 'undefined' ? AudioContext : webkitAudioContext;
	var context;
	try { context = new Context({sampleRate: rate}); } catch (e) { return 0; }
	var useWorklet = worklet && context.audioWorklet && typeof AudioWorkletNode !== 'undefined' &&
	                 typeof Blob !== 'undefined' && typeof URL !== 'undefined';
	var heard = Module['spritefwAudio'] = ({path: "", blocks: 0, peak: 0, rate: context.sampleRate,
	                                        frames: frames, queued: 0, mostQueued: 0, dry: 0});
	var state = {closed: false, node: null};
	Module['spritefwAudioContext'] = context;
	Module['spritefwAudioState'] = state;

	/* One block of the mixer as the page's floats, interleaved; null once closed. */
	var pull = function() {
		if (state.closed) return null;
		var buf = Module['_WEBAUD_Pull']();
		var block = new Float32Array(frames * channels);
		if (buf) {
			var at = buf >> 1;
			for (var i = 0; i < block.length; i++) block[i] = HEAP16[at + i] / 32768;
		}
		return block;
	};

	var startScriptProcessor = function() {
		heard.path = 'scriptprocessor';
		var node = context.createScriptProcessor(frames, 0, channels);
		node.onaudioprocess = function(event) {
			var out = event.outputBuffer;
			var block = pull();
			var peak = heard.peak;
			for (var c = 0; c < channels; c++) {
				var dest = out.getChannelData(c);
				if (!block) { dest.fill(0); continue; }
				for (var i = 0; i < out.length; i++) {
					var s = block[i * channels + c];
					dest[i] = s;
					s = Math.round((s < 0 ? -s : s) * 32768);
					if (s > peak) peak = s;
				}
			}
			if (!block) return;
			heard.peak = peak;
			heard.blocks++;
		};
		node.connect(context.destination);
		state.node = node;
	};

	/* The player in the rendering thread: plays the queued blocks in order, and for each
	   block played posts its loudest sample back, which asks for the next block. */
	var player = "class SpritefwPlayer extends AudioWorkletProcessor {\n" +
		"  constructor(options) {\n" +
		"    super();\n" +
		"    this.channels = options.processorOptions.channels;\n" +
		"    this.queue = []; this.offset = 0; this.peak = 0; this.closed = false; this.fed = false;\n" +
		"    this.port.onmessage = (e) => { if (e.data === null) this.closed = true; else { this.queue.push(e.data); this.fed = true; } };\n" +
		"  }\n" +
		"  process(inputs, outputs) {\n" +
		"    const out = outputs[0], n = out[0].length, ch = this.channels;\n" +
		"    let i = 0;\n" +
		"    while (i < n && this.queue.length) {\n" +
		"      const block = this.queue[0], left = block.length / ch - this.offset, take = Math.min(n - i, left);\n" +
		"      for (let k = 0; k < take; k++) {\n" +
		"        for (let c = 0; c < out.length; c++) {\n" +
		"          const s = block[(this.offset + k) * ch + Math.min(c, ch - 1)];\n" +
		"          out[c][i + k] = s;\n" +
		"          const m = Math.round((s < 0 ? -s : s) * 32768);\n" +
		"          if (m > this.peak) this.peak = m;\n" +
		"        }\n" +
		"      }\n" +
		"      i += take; this.offset += take;\n" +
		"      if (take === left) { this.queue.shift(); this.offset = 0; this.port.postMessage(this.peak); this.peak = 0; }\n" +
		"    }\n" +
		"    if (i < n) {\n" +
		"      for (let c = 0; c < out.length; c++) out[c].fill(0, i);\n" +
		"      if (this.fed && !this.closed) this.port.postMessage(-1);\n" +
		"    }\n" +
		"    return !this.closed;\n" +
		"  }\n" +
		"}\n" +
		"registerProcessor('spritefw-player', SpritefwPlayer);\n";
	/* Blocks queued in the player: what it plays from and the latency it adds. */
	var depth = 3;
	var startWorklet = function() {
		var url = URL.createObjectURL(new Blob([player], {type: 'application/javascript'}));
		context.audioWorklet.addModule(url).then(function() {
			URL.revokeObjectURL(url);
			if (state.closed) return;
			var node = new AudioWorkletNode(context, 'spritefw-player', {
				numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels],
				processorOptions: {channels: channels}});
			heard.path = 'worklet';
			var send = function() {
				var block = pull();
				if (!block) return;
				node.port.postMessage(block, [block.buffer]);
				heard.queued++;
				if (heard.queued > heard.mostQueued) heard.mostQueued = heard.queued;
			};
			node.port.onmessage = function(event) {
				if (event.data < 0) { heard.dry++; return; }
				heard.queued--;
				heard.blocks++;
				if (event.data > heard.peak) heard.peak = event.data;
				send();
			};
			/* The mixer is pulled from when the page's audio runs. */
			var prime = function() {
				if (context.state !== 'running' || state.primed) return;
				state.primed = true;
				for (var i = 0; i < depth; i++) send();
			};
			context.addEventListener('statechange', prime);
			node.connect(context.destination);
			state.node = node;
			prime();
		}, function(e) {
			URL.revokeObjectURL(url);
			if (!state.closed) startScriptProcessor();
		});
	};
	if (useWorklet) startWorklet(); else startScriptProcessor();

	if (context.state !== 'running' && typeof document !== 'undefined') {
		var resume = function() {
			context.resume();
			document.removeEventListener('keydown', resume);
			document.removeEventListener('pointerdown', resume);
		};
		document.addEventListener('keydown', resume);
		document.addEventListener('pointerdown', resume);
	}
	return 1;
});

EM_JS(void, webaud_close, (void), {
	var state = Module['spritefwAudioState'];
	if (state) {
		state.closed = true;
		if (state.node) {
			if (state.node.port) state.node.port.postMessage(null);
			state.node.disconnect();
		}
	}
	if (Module['spritefwAudioContext']) Module['spritefwAudioContext'].close();
	Module['spritefwAudioState'] = Module['spritefwAudioContext'] = null;
});

static int WEBAUD_Available(void)
{
	const char *envr = SDL_getenv("SDL_AUDIODRIVER");
	if (envr && SDL_strcmp(envr, "web") != 0)
		return 0;
	return EM_ASM_INT({
		return (typeof AudioContext !== 'undefined' || typeof webkitAudioContext !== 'undefined') ? 1 : 0;
	});
}

static int WEBAUD_OpenAudio(_THIS, SDL_AudioSpec *spec)
{
	int samples = 256;
	int worklet;
	const char *path;
	/* A ScriptProcessor takes blocks of a power of two from 256 to 16384 frames; the worklet
	   plays the same blocks. */
	while (samples < spec->samples && samples < 16384)
		samples *= 2;
	spec->samples = (Uint16)samples;
	spec->format = AUDIO_S16SYS;
	if (spec->channels != 1)
		spec->channels = 2;
	SDL_CalculateAudioSpec(spec);
	_this->hidden->mixlen = spec->size;
	_this->hidden->mixbuf = (Uint8 *)SDL_malloc(spec->size);
	if (!_this->hidden->mixbuf) {
		SDL_OutOfMemory();
		return -1;
	}
	SDL_memset(_this->hidden->mixbuf, spec->silence, spec->size);
	/* AudioWorklet where the page has it, unless the game asks for the ScriptProcessor. */
	path = SDL_getenv("SPRITEFW_WEB_AUDIO");
	worklet = !(path && SDL_strcmp(path, "scriptprocessor") == 0);
	if (!webaud_open(spec->freq, spec->channels, spec->samples, worklet)) {
		SDL_free(_this->hidden->mixbuf);
		_this->hidden->mixbuf = NULL;
		SDL_SetError("The page has no audio context at %d Hz", spec->freq);
		return -1;
	}
	/* No thread: the page pulls. */
	return 1;
}

static void WEBAUD_CloseAudio(_THIS)
{
	webaud_close();
	if (_this->hidden->mixbuf) {
		SDL_free(_this->hidden->mixbuf);
		_this->hidden->mixbuf = NULL;
	}
}

static void WEBAUD_DeleteDevice(SDL_AudioDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_AudioDevice *WEBAUD_CreateDevice(int devindex)
{
	SDL_AudioDevice *this = (SDL_AudioDevice *)SDL_calloc(1, sizeof(SDL_AudioDevice));
	if (this)
		this->hidden = (struct SDL_PrivateAudioData *)SDL_calloc(1, sizeof *this->hidden);
	if (!this || !this->hidden) {
		SDL_OutOfMemory();
		SDL_free(this);
		return NULL;
	}
	this->OpenAudio = WEBAUD_OpenAudio;
	this->CloseAudio = WEBAUD_CloseAudio;
	this->free = WEBAUD_DeleteDevice;
	return this;
}

AudioBootStrap WEBAUD_bootstrap = {
	"web", "SDL audio through the page's Web Audio",
	WEBAUD_Available, WEBAUD_CreateDevice
};

#endif /* SDL_AUDIO_DRIVER_WEB */
