"""Runs the test program in a virtual X server and works it as a person would: finds its window,
reads the screen, presses keys and closes it.

Standard library only; talks to the X server through libX11 (screenshots, the window manager's
close request, frame counting through the DAMAGE extension, fast key events through XTEST) and
uses xdotool, xprop and xwininfo where a person's tools do the job.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import screen_image as si

TITLE = 'Sprite base - test'


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout, interval=0.02):
    """Polls probe() until it gives something true, for at most `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure('timed out after %.1f s waiting for %s' % (timeout, what))
        time.sleep(interval)


# --- libX11 through ctypes ------------------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int),
                ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong),
                ('obdata', ctypes.c_void_p), ('create_image', ctypes.c_void_p),
                ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [('type', ctypes.c_int), ('xclient', XClientMessageEvent), ('pad', ctypes.c_long * 24)]


def _lib(name):
    path = ctypes.util.find_library(name)
    if path is None:
        raise Failure('lib%s is not installed' % name)
    return ctypes.CDLL(path)


# The program draws a 16-bit screen, which reaches the 24-bit X server widened by the SDL at hand:
# classic SDL 1.2 leaves the low bits zero, sdl12-compat's renderer fills them in. Cutting each
# channel back to its 5 or 6 bits gives the 16-bit colour the program drew on either.
_KEEP5 = bytes(v & 0xF8 for v in range(256))
_KEEP6 = bytes(v & 0xFC for v in range(256))


class XConnection:
    CLIENT_MESSAGE = 33
    Z_PIXMAP = 2

    def __init__(self, display):
        self.x = _lib('X11')
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(XEvent)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [ctypes.c_void_p]
        # Errors (a window that has just gone away) must not end the test process.
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)
        self.dpy = x.XOpenDisplay(display.encode())
        check(self.dpy, 'cannot open display ' + display)
        self.xtst = None
        self.damage = None
        self.damage_event = None

    def root(self):
        """The root window: what the whole screen shows, a full-screen program's picture included."""
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        return self.x.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None

    def screenshot(self, window, width=si.SCREEN_W, height=si.SCREEN_H):
        """The window's pixels as RGB rows at 16-bit precision (see _KEEP5), or None when it cannot be read."""
        image = self.x.XGetImage(self.dpy, window, 0, 0, width, height, ~0 & 0xFFFFFFFFFFFFFFFF, self.Z_PIXMAP)
        if not image:
            return None
        img = image.contents
        try:
            check(img.bits_per_pixel == 32 and img.red_mask == 0xFF0000 and img.blue_mask == 0xFF,
                  'unexpected X visual (%d bpp)' % img.bits_per_pixel)
            raw = ctypes.string_at(img.data, img.bytes_per_line * height)
        finally:
            img.destroy_image(ctypes.addressof(img))
        rows = []
        for y in range(height):
            line = raw[y * img.bytes_per_line:y * img.bytes_per_line + 4 * width]
            out = bytearray(3 * width)
            out[0::3] = line[2::4].translate(_KEEP5)
            out[1::3] = line[1::4].translate(_KEEP6)
            out[2::3] = line[0::4].translate(_KEEP5)
            rows.append(bytes(out))
        return rows

    def request_close(self, window):
        """What a window manager sends when the user closes a window: WM_DELETE_WINDOW."""
        event = XEvent()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.x.XInternAtom(self.dpy, b'WM_PROTOCOLS', 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.x.XInternAtom(self.dpy, b'WM_DELETE_WINDOW', 0)
        event.xclient.data[1] = 0  # CurrentTime
        check(self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event)), 'XSendEvent failed')
        self.x.XFlush(self.dpy)

    def key(self, name, down):
        """A key event through XTEST, to the window with the input focus."""
        if self.xtst is None:
            self.xtst = _lib('Xtst')
            self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))
        check(code, 'no key code for ' + name)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XFlush(self.dpy)

    def children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(kids), ctypes.byref(count)):
            return []
        out = [kids[i] for i in range(count.value)]
        if kids:
            self.x.XFree(kids)
        return out

    def count_frames_of(self, window):
        """Starts counting screen updates of the window and its children (one per rendered frame)."""
        lib = _lib('Xdamage')
        lib.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int)]
        lib.XDamageCreate.restype = ctypes.c_ulong
        lib.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        check(lib.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)),
              'the X server has no DAMAGE extension')
        self.damage = lib
        self.damage_event = event_base.value  # XDamageNotify is event 0 of the extension
        targets = [window] + self.children(window)
        drawn = [w for w in targets if not self.children(w)] or targets
        for w in drawn:
            lib.XDamageCreate(self.dpy, w, 0)  # XDamageReportRawRectangles: one event per drawing request
        self.x.XSync(self.dpy, 0)
        self.frames = 0

    def drain_frames(self):
        event = XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type == self.damage_event:
                self.frames += 1
        return self.frames


# --- processes -------------------------------------------------------------------------------

def linked_sdl_major(program):
    """1 when the program loads the classic SDL 1.2, 2 when its SDL 1.2 is built on SDL 2 (or 3).

    sdl12-compat opens SDL 2 only at run time; its own file name tells it from the classic
    library (libSDL-1.2.so.1.2.x against 1.2.15's libSDL-1.2.so.0.11.x)."""
    out = subprocess.run(['ldd', program], capture_output=True, text=True).stdout
    m = re.search(r'^\s*libSDL-1\.2\.so\.0 => (\S+)', out, re.M)
    if m is None:
        return 1
    return 1 if '.so.0.11.' in os.path.realpath(m.group(1)) else 2


def require_tools(names):
    missing = [n for n in names if shutil.which(n) is None]
    return missing


def _terminated(signum, _frame):
    raise SystemExit(128 + signum)


PR_SET_PDEATHSIG = 1


def die_with_parent():
    """Asks the kernel for a TERM when the parent goes (the shell wrapper killed by a timeout)."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Session:
    """One virtual X server, a temporary working directory with the data files, and the program."""

    def __init__(self, program, data_dir, artifacts, screen='640x480x24'):
        self.screen = screen
        self.program = program
        self.data_dir = data_dir
        self.artifacts = artifacts
        self.xvfb = None
        self.proc = None
        self.conn = None
        self.window = None
        self.workdir = None
        self.display = None
        self.log = None
        self.inner_pid = None

    def __enter__(self):
        # Make a TERM from CTest's timeout unwind through the clean-up below.
        signal.signal(signal.SIGTERM, _terminated)
        die_with_parent()
        self.workdir = tempfile.mkdtemp(prefix='spritetest-e2e-')
        for name in os.listdir(self.data_dir):
            src = os.path.join(self.data_dir, name)
            if os.path.isfile(src):
                shutil.copy(src, self.workdir)
        self.start_xvfb()
        return self

    def __exit__(self, *exc):
        self.stop_program()
        if self.conn:
            self.conn.close()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    def start_xvfb(self):
        read_fd, write_fd = os.pipe()
        # -displayfd lets the server take a free display number itself and tell us which.
        self.xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_fd), '-screen', '0', self.screen,
                                      '-noreset', '-nolisten', 'tcp'],
                                     pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=die_with_parent)
        os.close(write_fd)
        number = b''
        deadline = time.monotonic() + 15
        while not number.endswith(b'\n'):
            check(time.monotonic() < deadline and self.xvfb.poll() is None, 'Xvfb did not start')
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        check(number.strip().isdigit(), 'Xvfb gave no display number')
        self.display = ':' + number.strip().decode()
        self.conn = XConnection(self.display)

    def env(self, extra=None):
        env = dict(os.environ)
        env.pop('SDL_VIDEODRIVER', None)
        env['DISPLAY'] = self.display
        env['SDL_AUDIODRIVER'] = 'dummy'
        env.update(extra or {})
        return env

    def start_program(self, prefix=(), extra_env=None, log_name='program.log'):
        self.log = os.path.join(self.artifacts, log_name)
        with open(self.log, 'wb') as out:
            self.proc = subprocess.Popen(list(prefix) + [self.program], cwd=self.workdir, env=self.env(extra_env),
                                         stdout=out, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.window = None

    def stop_program(self):
        if self.inner_pid and self.proc and self.proc.poll() is None:
            # The program runs under a wrapper (/usr/bin/time) that would leave it behind.
            try:
                os.kill(self.inner_pid, signal.SIGTERM)
                self.proc.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                pass
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def program_sdl_major(self):
        """1 for the classic SDL 1.2, 2 or 3 when the program's SDL 1.2 runs over a newer SDL."""
        pid = self.inner_pid or self.proc.pid
        with open('/proc/%d/maps' % pid) as f:
            maps = f.read()
        for major in (3, 2):
            if re.search(r'/libSDL%d[-.]' % major, maps):
                return major
        return 1

    def tool(self, *args, timeout=10):
        out = subprocess.run(list(args), env=self.env(), capture_output=True, text=True, timeout=timeout)
        return out.returncode, out.stdout

    def alive(self):
        check(self.proc.poll() is None, 'the program ended early with status %s; its output: %s'
              % (self.proc.returncode, self.log))

    def find_window(self, timeout=30):
        def probe():
            self.alive()
            rc, out = self.tool('xdotool', 'search', '--name', '^%s$' % re.escape(TITLE))
            ids = out.split()
            return int(ids[0]) if rc == 0 and ids else None
        self.window = wait_for('the window titled %r' % TITLE, probe, timeout, 0.05)
        return self.window

    def window_size(self):
        rc, out = self.tool('xwininfo', '-id', str(self.window))
        check(rc == 0, 'xwininfo failed')
        width = re.search(r'^\s*Width: (\d+)', out, re.M)
        height = re.search(r'^\s*Height: (\d+)', out, re.M)
        check(width and height, 'xwininfo gave no size: %s' % out.strip())
        return int(width.group(1)), int(height.group(1))

    def shot(self):
        rows = self.conn.screenshot(self.window)
        check(rows is not None, 'cannot read the window')
        return rows

    def save(self, name, rows):
        path = os.path.join(self.artifacts, name)
        si.write_ppm(path, rows)
        return path

    def focus(self):
        rc, _ = self.tool('xdotool', 'windowfocus', '--sync', str(self.window))
        check(rc == 0, 'xdotool windowfocus failed')

    def xdotool_key(self, action, key):
        rc, _ = self.tool('xdotool', action, key)
        check(rc == 0, 'xdotool %s %s failed' % (action, key))

    def wait_exit(self, timeout):
        """The program's exit status and how long it took to end, failing when it takes too long."""
        start = time.monotonic()
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure('the program did not end within %.1f s' % timeout)
        return status, time.monotonic() - start
