/* SDL 1.2's audio driver for a page: a Web Audio context at the rate the game opens, whose
   processing node pulls SDL's callback (the mixer) for each block, as a sound card's
   interrupt would; there is no audio thread. Samples are 16-bit, turned into the page's
   floats only at the end. Pages start their audio on a key press (browsers keep a context
   silent until the person does something); until then the mixer is not pulled. The page
   counts the blocks it played and their loudest sample (Module.spritefwAudio), which is
   how a test hears a game. */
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
   while paused. Called from the page's audio processing. */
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
	/* The page's node takes blocks of a power of two from 256 to 16384 frames. */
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
	if (!EM_ASM_INT({
		var Context = typeof AudioContext !== 'undefined' ? AudioContext : webkitAudioContext;
		var context;
		try { context = new Context({sampleRate: $0}); } catch (e) { return 0; }
		var channels = $1;
		var frames = $2;
		var node = context.createScriptProcessor(frames, 0, channels);
		var heard = Module['spritefwAudio'] = ({blocks: 0, peak: 0, rate: context.sampleRate});
		node.onaudioprocess = function(event) {
			var out = event.outputBuffer;
			var n = out.length;
			var buf = Module['_WEBAUD_Pull']();
			var block = [];
			for (var c = 0; c < channels; c++) block.push(out.getChannelData(c));
			if (!buf) { for (c = 0; c < channels; c++) block[c].fill(0); return; }
			var peak = heard.peak;
			for (var i = 0; i < n; i++) {
				for (c = 0; c < channels; c++) {
					var s = HEAP16[(buf >> 1) + i * channels + c];
					if (s < 0 ? -s > peak : s > peak) peak = s < 0 ? -s : s;
					block[c][i] = s / 32768;
				}
			}
			heard.peak = peak;
			heard.blocks++;
		};
		node.connect(context.destination);
		Module['spritefwAudioContext'] = context;
		Module['spritefwAudioNode'] = node;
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
	}, spec->freq, spec->channels, spec->samples)) {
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
	EM_ASM({
		if (Module['spritefwAudioNode']) Module['spritefwAudioNode'].disconnect();
		if (Module['spritefwAudioContext']) Module['spritefwAudioContext'].close();
		Module['spritefwAudioNode'] = Module['spritefwAudioContext'] = null;
	});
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
