/* SDL 1.2's video driver for a page's canvas: the screen is an ordinary software surface of
   the depth asked for (16 bits as on the handhelds, or 32), and SDL_UpdateRects copies each
   rectangle into the canvas, widening each channel the way SDL's own blits to 32 bits do
   (the channel's bits moved up, the low bits zero), so a shot of the canvas holds what a
   desktop's 16-bit screen widened by SDL holds. Keys come from the page's keyboard events
   and from the standard mapping of a gamepad (d-pad as arrows, the four face buttons as
   z x c v, start as return), queued by the page and drained by PumpEvents. */
#include "SDL_config.h"

#ifdef SDL_VIDEO_DRIVER_CANVAS

#include <emscripten.h>

#include "SDL_video.h"
#include "SDL_mouse.h"
#include "../SDL_sysvideo.h"
#include "../SDL_pixels_c.h"
#include "../../events/SDL_events_c.h"

/* Fills in SDL 1.2's video device table so that SDL draws into a memory buffer and the page's
   canvas shows it. The bootstrap entry at the end lets SDL test for a canvas and create the
   device, after which SDL calls the rest through the table. State is split in two: the device's
   hidden data holds the buffer, while the page's Module object holds the key queue, pad states, 2D
   context and image. Video initialisation must come before pumping events, since it creates the
   queue and pad record, and a mode must be set before rectangles are updated, since that creates
   the context and image. */
#define _THIS SDL_VideoDevice *this

/* buffer is the same memory as the screen surface's pixels, so whoever frees it must clear both
   pointers. */
struct SDL_PrivateVideoData {
	int w, h;
	void *buffer;
};

/* The page's key names (KeyboardEvent.code) and SDL's keys. */
static const struct { const char *code; SDLKey key; } CANVAS_keys[] = {
	{"ArrowUp", SDLK_UP}, {"ArrowDown", SDLK_DOWN}, {"ArrowLeft", SDLK_LEFT}, {"ArrowRight", SDLK_RIGHT},
	{"Space", SDLK_SPACE}, {"Enter", SDLK_RETURN}, {"Escape", SDLK_ESCAPE}, {"Tab", SDLK_TAB},
	{"Backspace", SDLK_BACKSPACE}, {"Delete", SDLK_DELETE}, {"Insert", SDLK_INSERT},
	{"Home", SDLK_HOME}, {"End", SDLK_END}, {"PageUp", SDLK_PAGEUP}, {"PageDown", SDLK_PAGEDOWN},
	{"ShiftLeft", SDLK_LSHIFT}, {"ShiftRight", SDLK_RSHIFT}, {"ControlLeft", SDLK_LCTRL},
	{"ControlRight", SDLK_RCTRL}, {"AltLeft", SDLK_LALT}, {"AltRight", SDLK_RALT},
	{"MetaLeft", SDLK_LSUPER}, {"MetaRight", SDLK_RSUPER}, {"ContextMenu", SDLK_MENU},
	{"Minus", SDLK_MINUS}, {"Equal", SDLK_EQUALS}, {"Comma", SDLK_COMMA}, {"Period", SDLK_PERIOD},
	{"Slash", SDLK_SLASH}, {"Semicolon", SDLK_SEMICOLON}, {"NumpadEnter", SDLK_KP_ENTER},
	{"F1", SDLK_F1}, {"F2", SDLK_F2}, {"F3", SDLK_F3}, {"F4", SDLK_F4}, {"F5", SDLK_F5},
	{"F6", SDLK_F6}, {"F7", SDLK_F7}, {"F8", SDLK_F8}, {"F9", SDLK_F9}, {"F10", SDLK_F10},
	{"F11", SDLK_F11}, {"F12", SDLK_F12},
};

/* Letters and digits are computed from the code's last character: "KeyZ" is SDLK_a + 25 and
   "Digit7" is SDLK_0 + 7. The check for the terminator keeps longer names out, and "NumpadEnter"
   fails the digit test and is found in the table. */
static SDLKey CANVAS_KeyOfCode(const char *code)
{
	size_t i;
	if (SDL_strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
		return (SDLKey)(SDLK_a + (code[3] - 'A'));
	if (SDL_strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
		return (SDLKey)(SDLK_0 + (code[5] - '0'));
	if (SDL_strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && code[7] == '\0')
		return (SDLKey)(SDLK_KP0 + (code[6] - '0'));
	for (i = 0; i < sizeof CANVAS_keys / sizeof CANVAS_keys[0]; i++)
		if (SDL_strcmp(code, CANVAS_keys[i].code) == 0)
			return CANVAS_keys[i].key;
	return SDLK_UNKNOWN;
}

static int CANVAS_Available(void)
{
	const char *envr = SDL_getenv("SDL_VIDEODRIVER");
	/* An unset variable accepts this driver; any name other than "canvas" turns it down. */
	if (envr && SDL_strcmp(envr, "canvas") != 0)
		return 0;
	return EM_ASM_INT({ return (typeof document !== 'undefined' && Module['canvas']) ? 1 : 0; });
}

static int CANVAS_VideoInit(_THIS, SDL_PixelFormat *vformat)
{
	vformat->BitsPerPixel = 16;
	vformat->BytesPerPixel = 2;
	/* The page's key queue, filled by its listeners, and the gamepads' last buttons. */
	EM_ASM({
		var queue = Module['spritefwKeys'] = Module['spritefwKeys'] || [];
		if (!Module['spritefwListening']) {
			/* The flag and the queue live in Module, so initialising video again does not add a
			   second set of listeners that would queue each key twice. */
			Module['spritefwListening'] = true;
			var target = Module['keyboardTarget'] || document;
			/* Keys whose browser action, such as scrolling or moving the focus, would disturb the
			   program. The parentheses keep the commas from splitting the EM_ASM macro's
			   arguments. */
			var keep = ({ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, Space: 1, Tab: 1, Backspace: 1});
			target.addEventListener('keydown', function(e) {
				/* Auto-repeat is not queued, but its browser action is still cancelled below. */
				if (!e.repeat) queue.push([1, e.code]);
				if (keep[e.code]) e.preventDefault();
			});
			target.addEventListener('keyup', function(e) {
				queue.push([0, e.code]);
				if (keep[e.code]) e.preventDefault();
			});
		}
		Module['spritefwPadButtons'] = {};
	});
	return 0;
}

static SDL_Rect **CANVAS_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags)
{
	/* In SDL 1.2, -1 means that any size will do. */
	return (SDL_Rect **)-1;
}

static SDL_Surface *CANVAS_SetVideoMode(_THIS, SDL_Surface *current, int width, int height, int bpp, Uint32 flags)
{
	if (bpp != 16 && bpp != 32) {
		SDL_SetError("The canvas shows 16- and 32-bit screens only");
		return NULL;
	}
	if (this->hidden->buffer)
		SDL_free(this->hidden->buffer);
	/* Zeroed memory starts the screen black. A 320 x 240 screen at 16 bits takes 320 * 240 * 2 =
	   153600 bytes. */
	this->hidden->buffer = SDL_calloc(1, (size_t)width * height * (bpp / 8));
	if (!this->hidden->buffer) {
		SDL_SetError("Couldn't allocate buffer for requested mode");
		return NULL;
	}
	/* Zero masks let SDL choose its default layout for the depth, 5-6-5 at 16 bits. On failure the
	   buffer pointer is cleared so that the next mode change does not free it again. */
	if (!SDL_ReallocFormat(current, bpp, 0, 0, 0, 0)) {
		SDL_free(this->hidden->buffer);
		this->hidden->buffer = NULL;
		SDL_SetError("Couldn't allocate new pixel format for requested mode");
		return NULL;
	}
	current->flags = flags & SDL_FULLSCREEN;
	this->hidden->w = current->w = width;
	this->hidden->h = current->h = height;
	/* Rows have no padding, matching the size allocated above: 640 bytes for 320 pixels at 16
	   bits. */
	current->pitch = current->w * (bpp / 8);
	current->pixels = this->hidden->buffer;
	/* The image must have the size of the new mode, because CANVAS_UpdateRects takes its row width
	   from it. */
	EM_ASM({
		var canvas = Module['canvas'];
		canvas.width = $0;
		canvas.height = $1;
		Module['spritefwContext'] = canvas.getContext('2d');
		Module['spritefwImage'] = Module['spritefwContext'].createImageData($0, $1);
	}, width, height);
	return current;
}

/* Reports failure, so surfaces stay in ordinary memory. */
static int CANVAS_AllocHWSurface(_THIS, SDL_Surface *surface) { return -1; }
static void CANVAS_FreeHWSurface(_THIS, SDL_Surface *surface) { }
static int CANVAS_LockHWSurface(_THIS, SDL_Surface *surface) { return 0; }
static void CANVAS_UnlockHWSurface(_THIS, SDL_Surface *surface) { }

static void CANVAS_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	SDL_Surface *screen = this->screen;
	const SDL_PixelFormat *f;
	int i;
	if (!screen || !screen->pixels)
		return;
	f = screen->format;
	for (i = 0; i < numrects; i++) {
		const SDL_Rect *r = &rects[i];
		if (r->w == 0 || r->h == 0)
			continue;
		/* Each rectangle is converted in one call into the page's script. The masks arrive as
		   signed numbers, and >>> 0 makes them unsigned. */
		EM_ASM({
			var image = Module['spritefwImage'];
			var out = image.data;
			var width = image.width;
			var pixels = $0; var pitch = $1; var bytes = $2;
			var x0 = $3; var y0 = $4; var w = $5; var h = $6;
			var rm = $7 >>> 0; var gm = $8 >>> 0; var bm = $9 >>> 0;
			var rs = $10; var gs = $11; var bs = $12; var rl = $13; var gl = $14; var bl = $15;
			for (var y = y0; y < y0 + h; y++) {
				/* The image holds four bytes per pixel: at width 320, pixel (10, 2) starts at (2 *
				   320 + 10) * 4 = 2600. */
				var o = (y * width + x0) * 4;
				for (var x = x0; x < x0 + w; x++) {
					/* The heap views are indexed by element, so the byte address is halved or
					   quartered. */
					var p = bytes == 2 ? HEAPU16[(pixels + y * pitch + x * 2) >> 1]
					                   : HEAPU32[(pixels + y * pitch + x * 4) >> 2];
					/* The shift brings the channel down to bit 0 and the loss moves it to the top
					   of a byte. In 5-6-5, 0xFFFF gives red 31 << 3 = 248, green 63 << 2 = 252 and
					   blue 248. */
					out[o] = ((p & rm) >>> rs) << rl;
					out[o + 1] = ((p & gm) >>> gs) << gl;
					out[o + 2] = ((p & bm) >>> bs) << bl;
					/* A new image is fully transparent, so alpha has to be set for the pixel to
					   show. */
					out[o + 3] = 255;
					o += 4;
				}
			}
			Module['spritefwContext'].putImageData(image, 0, 0, x0, y0, w, h);
		}, screen->pixels, screen->pitch, f->BytesPerPixel, r->x, r->y, r->w, r->h,
		   f->Rmask, f->Gmask, f->Bmask, f->Rshift, f->Gshift, f->Bshift, f->Rloss, f->Gloss, f->Bloss);
	}
	/* Counts calls, not rectangles; a call without a screen returns before this. */
	EM_ASM({ Module['spritefwFrames'] = (Module['spritefwFrames'] || 0) + 1; });
}

static int CANVAS_SetColors(_THIS, int firstcolor, int ncolors, SDL_Color *colors)
{
	return 1;
}

static void CANVAS_VideoQuit(_THIS)
{
	/* The pixels are the hidden buffer, so one free serves both, and both pointers are cleared
	   against a second free. */
	if (this->screen && this->screen->pixels != NULL) {
		SDL_free(this->screen->pixels);
		this->screen->pixels = NULL;
		this->hidden->buffer = NULL;
	}
}

static void CANVAS_InitOSKeymap(_THIS)
{
}

static void CANVAS_PumpEvents(_THIS)
{
	char code[32];
	int state;
	/* Gamepads in the standard mapping become the keys the pad map knows. */
	EM_ASM({
		if (typeof navigator === 'undefined' || !navigator.getGamepads) return;
		var names = ({12: 'ArrowUp', 13: 'ArrowDown', 14: 'ArrowLeft', 15: 'ArrowRight',
		              0: 'KeyZ', 1: 'KeyX', 2: 'KeyC', 3: 'KeyV', 9: 'Enter'});
		var last = Module['spritefwPadButtons'];
		var queue = Module['spritefwKeys'];
		var pads = navigator.getGamepads();
		for (var i = 0; i < pads.length; i++) {
			var pad = pads[i];
			if (!pad || pad.mapping !== 'standard') continue;
			for (var b in names) {
				/* Made a plain 1 or 0, so it compares with the stored state and can serve as the
				   queue's press flag. */
				var down = pad.buttons[b] && pad.buttons[b].pressed ? 1 : 0;
				/* Pad and button together, such as '0:12' for up on the first pad, so pads do not
				   overwrite each other's state. */
				var id = i + ':' + b;
				/* Only changes are queued: a held button gives one press and later one release. A
				   button not seen before counts as up. */
				if ((last[id] || 0) !== down) { last[id] = down; queue.push([down, names[b]]); }
			}
		}
	});
	/* Takes one event per turn, copying its name into code and returning 1 for press or 0 for
	   release. Both continue the loop; -1 marks the empty queue. */
	while ((state = EM_ASM_INT({
		var queue = Module['spritefwKeys'];
		if (!queue || queue.length === 0) return -1;
		var e = queue.shift();
		stringToUTF8(e[1], $0, $1);
		return e[0];
	}, code, (int)sizeof code)) >= 0) {
		SDL_keysym keysym;
		SDL_memset(&keysym, 0, sizeof keysym);
		keysym.sym = CANVAS_KeyOfCode(code);
		/* A key without an SDL counterpart is dropped, and the loop goes on to the next event. */
		if (keysym.sym == SDLK_UNKNOWN)
			continue;
		keysym.mod = KMOD_NONE;
		SDL_PrivateKeyboard(state ? SDL_PRESSED : SDL_RELEASED, &keysym);
	}
}

static void CANVAS_DeleteDevice(SDL_VideoDevice *device)
{
	/* hidden is reached through device, so it goes first. The pixel buffer is not freed here but
	   in CANVAS_VideoQuit. */
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_VideoDevice *CANVAS_CreateDevice(int devindex)
{
	SDL_VideoDevice *device = (SDL_VideoDevice *)SDL_calloc(1, sizeof(SDL_VideoDevice));
	if (device)
		device->hidden = (struct SDL_PrivateVideoData *)SDL_calloc(1, sizeof *device->hidden);
	/* The first test guards the second when device is NULL, and SDL_free accepts NULL, so one
	   branch covers both failed allocations. */
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	/* Entries not assigned below stay NULL from SDL_calloc. */
	device->VideoInit = CANVAS_VideoInit;
	device->ListModes = CANVAS_ListModes;
	device->SetVideoMode = CANVAS_SetVideoMode;
	device->SetColors = CANVAS_SetColors;
	device->UpdateRects = CANVAS_UpdateRects;
	device->VideoQuit = CANVAS_VideoQuit;
	device->AllocHWSurface = CANVAS_AllocHWSurface;
	device->LockHWSurface = CANVAS_LockHWSurface;
	device->UnlockHWSurface = CANVAS_UnlockHWSurface;
	device->FreeHWSurface = CANVAS_FreeHWSurface;
	device->InitOSKeymap = CANVAS_InitOSKeymap;
	device->PumpEvents = CANVAS_PumpEvents;
	device->free = CANVAS_DeleteDevice;
	return device;
}

/* SDL calls the availability test first and creates the device only if that succeeds. */
VideoBootStrap CANVAS_bootstrap = {
	"canvas", "SDL video on a page's canvas",
	CANVAS_Available, CANVAS_CreateDevice
};

#endif /* SDL_VIDEO_DRIVER_CANVAS */
