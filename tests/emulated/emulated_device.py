"""A game bundle on a whole emulated ARM handheld, driven and watched from outside.

    emulated_device.py check ARCH KERNEL_DIR DEVICE_ROOT PAD_ZIP WORK_DIR
    emulated_device.py hang  ARCH KERNEL_DIR DEVICE_ROOT PAD_ZIP WORK_DIR

check boots the port's Debian kernel (tools/pkg/device-kernel) under qemu-system with a
640 x 480 screen, a keyboard and a sound card, over an initramfs of the device root, busybox,
the machine's modules, the bundle and tests/emulated/init, and runs in that one boot:
  - the pad game with SPRITEFW_SCALE=2 (EMU_SCALE), held at a known frame: the screen (QMP
    screendump) must show the frame the game saved, doubled on the 640 x 480 screen, pixel for
    pixel (EMU_SCALE=1: 1x where the framebuffer puts SDL's 320 x 240 mode; EMU_FRAME_CHECK=0:
    no frame); then keys through QMP move the player, jump (the effect must come out of the sound card into qemu's wav file) and quit:
    exit status 0 and the game's own line in log.txt, after launch.sh's line naming the SDL 1.2
    it chose, which must be the one the root's firmware class (.device-class) calls for;
  - a bundle whose game crashes (the binary replaced by one that dereferences null): its
    status and the tail of its log.txt are reported, and it must be the crash's.
hang boots with an init that hangs and a short limit: it must fail with the console's tail,
within the limit, with qemu gone.
Limits: EMU_BOOT_LIMIT (s, default 150) for the boot, EMU_RUN_LIMIT (s, default 240) per game.
Exit status 0 = pass, 1 = fail.
"""

import base64
import gzip
import json
import lzma
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN_W, SCREEN_H = 640, 480
FRAME_W, FRAME_H = 320, 240
HOLD_FRAME = 40

MACHINES = {
    'armhf': {
        'qemu': 'qemu-system-arm',
        'args': ['-M', 'virt,highmem=off', '-cpu', 'cortex-a15',
                 '-device', 'qemu-xhci', '-device', 'usb-audio,audiodev=snd0'],
        'console': 'ttyAMA0',
        'placement': 'corner',
        'modules': ['virtio_mmio', 'virtio-gpu', 'virtio_input', 'xhci-pci', 'snd-usb-audio'],
        'sound': 'snd-usb-audio',
        'cc': 'arm-linux-gnueabihf-gcc',
    },
    'arm64': {
        'qemu': 'qemu-system-aarch64',
        'args': ['-M', 'virt', '-cpu', 'cortex-a53',
                 '-device', 'intel-hda', '-device', 'hda-output,audiodev=snd0'],
        'console': 'ttyAMA0',
        'placement': 'corner',
        'modules': ['virtio_mmio', 'virtio-gpu', 'virtio_input', 'snd-hda-intel', 'snd-hda-codec-generic'],
        'sound': 'snd-hda-intel',
        'cc': 'aarch64-linux-gnu-gcc',
    },
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- the initramfs ------------------------------------------------------------------------

def module_files(kernel, version, names):
    """The modules' files with what they need, each after its dependencies."""
    order = []
    for name in names:
        out = subprocess.run(['modprobe', '-d', kernel, '-S', version, '--show-depends', name],
                             capture_output=True, text=True)
        check(out.returncode == 0, 'the kernel has no module %s: %s' % (name, out.stderr.strip()))
        for line in out.stdout.splitlines():
            parts = line.split()
            if parts and parts[0] == 'insmod' and parts[1] not in order:
                order.append(parts[1])
    return order


def make_initramfs(arch, kernel, root, bundles, runs, out):
    """Writes the gzip'd cpio archive of the device's whole root to out."""
    tree = out + '.tree'
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(root, tree, symlinks=True)
    for d in ('bin', 'sbin', 'usr/bin', 'usr/sbin', 'proc', 'sys', 'dev', 'tmp', 'root', 'emu'):
        os.makedirs(os.path.join(tree, d), exist_ok=True)
    bb = os.path.join(tree, 'bin', 'busybox')
    shutil.copy(os.path.join(kernel, 'busybox'), bb)
    # The init links the rest of busybox's applets itself (busybox --install).
    version = open(os.path.join(kernel, 'version')).read().strip()
    modules = []
    for m in module_files(kernel, version, MACHINES[arch]['modules']):
        # Debian 13 compresses its modules; busybox's insmod loads them as they are.
        inside = m[len(kernel):]
        opener = {'.xz': lzma.open, '.gz': gzip.open}.get(os.path.splitext(m)[1])
        if opener:
            inside = os.path.splitext(inside)[0]
        dest = tree + inside
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        with (opener or open)(m, 'rb') as src, open(dest, 'wb') as dst:
            shutil.copyfileobj(src, dst)
        modules.append(inside)
    with open(os.path.join(tree, 'emu', 'modules'), 'w') as f:
        f.write(''.join(m + '\n' for m in modules))
    # The sound card's driver, by its name and file, for the init to load again.
    sound = MACHINES[arch]['sound'].replace('-', '_')
    sound_file = [m for m in modules if os.path.basename(m).split('.')[0].replace('-', '_') == sound]
    check(len(sound_file) == 1, 'the modules hold no one %s: %r' % (sound, modules))
    with open(os.path.join(tree, 'emu', 'sound'), 'w') as f:
        f.write('%s %s\n' % (sound, sound_file[0]))
    with open(os.path.join(tree, 'emu', 'runs'), 'w') as f:
        f.write(''.join(' '.join(r) + '\n' for r in runs))
    shutil.copy(os.path.join(HERE, 'init'), os.path.join(tree, 'init'))
    subprocess.run([MACHINES[arch]['cc'], '-O1', '-static', '-o', os.path.join(tree, 'emu', 'hold-frame'),
                    os.path.join(HERE, 'hold_frame.c')], check=True)
    os.chmod(os.path.join(tree, 'init'), 0o755)
    games = os.path.join(tree, 'sd card', 'Games')
    os.makedirs(games, exist_ok=True)
    for name, folder in bundles.items():
        shutil.copytree(folder, os.path.join(games, name), symlinks=True)
    files = subprocess.run(['find', '.'], cwd=tree, capture_output=True, check=True).stdout
    with open(out, 'wb') as f:
        cpio = subprocess.Popen(['cpio', '--quiet', '-o', '-H', 'newc', '-R', '0:0'], cwd=tree,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        gz = subprocess.Popen(['gzip', '-1'], stdin=cpio.stdout, stdout=f)
        cpio.stdout.close()
        cpio.stdin.write(files)
        cpio.stdin.close()
        check(cpio.wait() == 0 and gz.wait() == 0, 'the initramfs could not be written')
    shutil.rmtree(tree)


def unzip_bundle(zip_path, dest):
    """Unpacks a bundle zip into dest; returns the bundle's folder."""
    os.makedirs(dest, exist_ok=True)
    subprocess.run(['unzip', '-q', '-o', zip_path, '-d', dest], check=True)
    names = subprocess.run(['unzip', '-Z1', zip_path], capture_output=True, text=True, check=True).stdout
    return os.path.join(dest, names.split('/')[0])


# --- the machine --------------------------------------------------------------------------

class Machine:
    """qemu with its console on a pipe, QMP on a unix socket and its sound in a wav file."""

    def __init__(self, arch, kernel, initrd, work, cmdline_extra=''):
        m = MACHINES[arch]
        self.qmp_path = os.path.join(work, 'qmp.sock')
        self.wav = os.path.join(work, 'sound.wav')
        for p in (self.qmp_path, self.wav):
            if os.path.exists(p):
                os.unlink(p)
        # No boot logo and no cursor on the game's console: the screen is compared whole.
        cmdline = 'console=%s rdinit=/init loglevel=4 panic=-1 logo.nologo vt.global_cursor_default=0 %s' % (
            m['console'], cmdline_extra)
        self.args = [m['qemu']] + m['args'] + [
            # No network card: the device has none, and its boot ROM is only a recommended package.
            '-m', '1024', '-no-reboot', '-nic', 'none',
            '-kernel', os.path.join(kernel, 'vmlinuz'), '-initrd', initrd, '-append', cmdline.strip(),
            '-global', 'virtio-mmio.force-legacy=false',
            '-device', 'virtio-gpu-device,xres=%d,yres=%d' % (SCREEN_W, SCREEN_H),
            '-device', 'virtio-keyboard-device',
            '-audiodev', 'wav,id=snd0,path=%s' % self.wav,
            '-display', 'none', '-monitor', 'none',
            '-chardev', 'stdio,id=con,signal=off', '-serial', 'chardev:con',
            '-qmp', 'unix:%s,server=on,wait=off' % self.qmp_path]
        self.lines = []
        self.cond = threading.Condition()
        self.proc = subprocess.Popen(self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.qmp = None
        self.started = time.monotonic()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode('utf-8', 'replace').rstrip('\r\n')
            with self.cond:
                self.lines.append(line)
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def wait_line(self, predicate, limit, what, start=0):
        """The index of the first console line from start on that satisfies predicate."""
        deadline = time.monotonic() + limit
        i = start
        with self.cond:
            while True:
                while i < len(self.lines):
                    if predicate(self.lines[i]):
                        return i
                    i += 1
                if self.proc.poll() is not None and not self.reader.is_alive():
                    raise Failure('%s: qemu ended (status %s) first' % (what, self.proc.returncode))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure('%s: not within %d s' % (what, limit))
                self.cond.wait(min(left, 1.0))

    def say(self, text):
        self.proc.stdin.write((text + '\n').encode())
        self.proc.stdin.flush()

    def command(self, name, **arguments):
        if self.qmp is None:
            self.qmp = socket.socket(socket.AF_UNIX)
            self.qmp.connect(self.qmp_path)
            self.qmp_file = self.qmp.makefile('rw')
            json.loads(self.qmp_file.readline())
            self._send('qmp_capabilities')
        return self._send(name, **arguments)

    def _send(self, name, **arguments):
        self.qmp_file.write(json.dumps({'execute': name, 'arguments': arguments}) + '\n')
        self.qmp_file.flush()
        while True:
            reply = json.loads(self.qmp_file.readline())
            if 'return' in reply:
                return reply['return']
            if 'error' in reply:
                raise Failure('QMP %s: %s' % (name, reply['error']))

    def key(self, qcode, hold_ms=100):
        self.command('send-key', keys=[{'type': 'qcode', 'data': qcode}], **{'hold-time': hold_ms})
        time.sleep(hold_ms / 1000.0 + 0.3)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.reader.join(5)

    def tail(self, n=25):
        with self.cond:
            return '\n'.join('  | ' + l for l in self.lines[-n:])


# --- pictures -----------------------------------------------------------------------------

def read_ppm(path):
    data = open(path, 'rb').read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    check(fields[0] == b'P6' and fields[3] == b'255', 'the screendump is no 8-bit PPM')
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h * 3]


def read_bmp(data):
    """An uncompressed 24-bit BMP (as SDL_SaveBMP writes a 16-bit screen): w, h, RGB rows top down."""
    check(data[:2] == b'BM', 'the saved frame is no BMP')
    offset, = struct.unpack_from('<I', data, 10)
    w, h, planes, bpp, compression = struct.unpack_from('<iiHHI', data, 18)
    check(bpp == 24 and compression == 0, 'the saved frame is %d bpp, compression %d' % (bpp, compression))
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        src = y if h < 0 else abs(h) - 1 - y
        row = data[offset + src * stride: offset + src * stride + w * 3]
        rows.append(b''.join(bytes((row[x * 3 + 2], row[x * 3 + 1], row[x * 3])) for x in range(w)))
    return w, abs(h), rows


def as565(r, g, b):
    return (r >> 3, g >> 2, b >> 3)


def compare_screen(shot, frame, placement):
    """Mismatches between the screen and the frame as SDL presents it: doubled ("double"),
    centred at 1x ("centre"), or at 1x in the top-left corner ("corner", where the framebuffer
    takes SDL's 320 x 240 mode but keeps scanning out 640 x 480), black around it."""
    sw, sh, pixels = shot
    fw, fh, rows = frame
    check((sw, sh) == (SCREEN_W, SCREEN_H), 'the screen is %dx%d' % (sw, sh))
    check((fw, fh) == (FRAME_W, FRAME_H), 'the saved frame is %dx%d' % (fw, fh))
    scale = 2 if placement == 'double' else 1
    x0 = (sw - fw * scale) // 2 if placement != 'corner' else 0
    y0 = (sh - fh * scale) // 2 if placement != 'corner' else 0
    bad = []
    for y in range(sh):
        for x in range(sw):
            fx, fy = (x - x0) // scale, (y - y0) // scale
            if x >= x0 and y >= y0 and fx < fw and fy < fh:
                want = tuple(rows[fy][fx * 3:fx * 3 + 3])
            else:
                want = (0, 0, 0)
            got = tuple(pixels[(y * sw + x) * 3:(y * sw + x) * 3 + 3])
            if as565(*got) != as565(*want):
                bad.append((x, y, got, want))
    return bad


def sound_summary(path):
    """Peak and count of samples louder than a whisper in qemu's wav capture."""
    with wave.open(path) as w:
        check(w.getsampwidth() == 2, 'the capture is not 16-bit')
        frames = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
    samples = struct.unpack('<%dh' % (len(frames) // 2), frames)
    loud = [i for i, s in enumerate(samples) if abs(s) > 256]
    peak = max((abs(s) for s in samples), default=0)
    return rate, channels, len(samples), peak, loud


# --- the cases ----------------------------------------------------------------------------

def crash_bundle(arch, pad, work):
    """The pad game's bundle with a game that crashes after one line of output."""
    folder = os.path.join(work, 'crash')
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(pad, folder, symlinks=True)
    name = os.path.basename(pad)
    src = os.path.join(work, 'crash.c')
    # No start files: the host's cross C library would tie the program to its own glibc
    # (__libc_start_main@GLIBC_2.34), and the firmware roots have an older one. The loader
    # sets up the C library before the entry point, so write() works from there.
    with open(src, 'w') as f:
        f.write('#include <unistd.h>\n'
                'void _start(void) { static const char line[] = "crash: about to fault\\n";\n'
                '  write(1, line, sizeof line - 1);\n'
                '  *(volatile int *)0 = 1;\n'
                '  _exit(0); }\n')
    subprocess.run([MACHINES[arch]['cc'], '-O1', '-fno-stack-protector', '-nostartfiles',
                    '-o', os.path.join(folder, name), src], check=True)
    return folder


SDL_OF_CLASS = {
    'debian': 'launch.sh: SDL 1.2 from the device',
    'sdl12': 'launch.sh: SDL 1.2 from the device',
    'sdl2': 'launch.sh: SDL 1.2 from the bundle (lib/sdl12)',
}


def root_class(root):
    """The firmware class make-device-root wrote into the root (None for another root)."""
    try:
        with open(os.path.join(root, '.device-class')) as f:
            fields = dict(l.split(None, 1) for l in f.read().splitlines() if ' ' in l)
    except FileNotFoundError:
        return None
    c = fields.get('class', '').strip()
    check(c in SDL_OF_CLASS, 'the device root says it is of class %r' % c)
    return c


def parse_runs(lines):
    """Per run: its exit status, its log lines, its held frame's data."""
    runs = {}
    current = None
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith('RUN-START '):
            current = {'log': [], 'frame': None, 'status': None}
            runs[line.split()[1]] = current
        elif current is not None and line == 'FRAME-DATA':
            j = lines.index('FRAME-END', i)
            current['frame'] = gzip.decompress(base64.b64decode(''.join(lines[i + 1:j])))
            i = j
        elif current is not None and line.startswith('EXIT-STATUS: '):
            current['status'] = int(line.split()[1])
        elif current is not None and line == 'LOG-BEGIN':
            j = lines.index('LOG-END', i)
            current['log'] = lines[i + 1:j]
            i = j
        i += 1
    return runs


def case_check(arch, kernel, root, pad_zip, work):
    boot_limit = int(os.environ.get('EMU_BOOT_LIMIT', '150'))
    run_limit = int(os.environ.get('EMU_RUN_LIMIT', '240'))
    # SPRITEFW_SCALE=2: the frame doubled on the whole 640 x 480 screen; else 1x where the
    # machine's framebuffer puts SDL's 320 x 240 mode.
    scale = os.environ.get('EMU_SCALE', '2')
    placement = os.environ.get('EMU_PLACEMENT', 'double' if scale == '2' else MACHINES[arch]['placement'])
    pad = unzip_bundle(pad_zip, os.path.join(work, 'bundles'))
    name = os.path.basename(pad)
    crash = crash_bundle(arch, pad, work)
    initrd = os.path.join(work, 'initrd.gz')
    t0 = time.monotonic()
    # EMU_FRAME_CHECK=0 leaves the held frame out (a shorter run).
    frame_check = os.environ.get('EMU_FRAME_CHECK', '1') == '1'
    runs = [('pad', name, str(HOLD_FRAME) if frame_check else '0', scale or '-'), ('crash', 'crash', '0', '-')]
    make_initramfs(arch, kernel, root, {name: pad, 'crash': crash}, runs, initrd)
    print('emulated %s: initramfs of %.1f MB in %.1f s' % (arch, os.path.getsize(initrd) / 1e6, time.monotonic() - t0))
    machine = Machine(arch, kernel, initrd, work)
    try:
        up = machine.wait_line(lambda l: l.startswith('EMU-UP'), boot_limit, 'the device booting')
        print('emulated %s: up after %.1f s: %s' % (arch, time.monotonic() - machine.started, machine.lines[up]))
        shot_path = os.path.join(work, 'screen.ppm')
        if frame_check:
            held = machine.wait_line(lambda l: l.startswith('FRAME-HELD') or l.startswith('EXIT-STATUS'),
                                     run_limit, 'the pad game reaching frame %d' % HOLD_FRAME, up)
            check(machine.lines[held].startswith('FRAME-HELD'), 'the pad game ended before frame %d' % HOLD_FRAME)
            print('emulated %s: frame %d held after %.1f s' % (arch, HOLD_FRAME, time.monotonic() - machine.started))
            end = machine.wait_line(lambda l: l == 'FRAME-END', 60, 'the saved frame', held)
            frame = read_bmp(gzip.decompress(base64.b64decode(''.join(machine.lines[held + 2:end]))))
            # The framebuffer reaches the screen through the kernel's deferred writes (a
            # worker some tens of milliseconds later): with the game stopped, the screen is
            # taken until it shows the frame, for up to 5 s.
            deadline = time.monotonic() + 5
            while True:
                time.sleep(0.25)
                machine.command('screendump', filename=shot_path)
                bad = compare_screen(read_ppm(shot_path), frame, placement)
                if not bad or time.monotonic() > deadline:
                    break
            machine.say('go')
        else:
            # SDL_Init takes seconds in the guest: the keys wait for the game's sound to open.
            held = machine.wait_line(lambda l: l.startswith('EMU-AUDIO pad') or l.startswith('EXIT-STATUS'),
                                     run_limit, 'the pad game opening its sound', up)
            # Its first frames come slowly while the guest loads the rest of the game.
            time.sleep(2.0)
        # The game runs again: right held, then the button (the effect), then Escape (quit).
        time.sleep(0.5)
        machine.key('right', 1000)
        # Held over several of the guest's slow frames: the game looks at the pad once a step.
        machine.key('spc', 400)
        time.sleep(1.0)
        machine.key('esc', 150)
        machine.wait_line(lambda l: l == 'EMU-DONE', run_limit, 'the games ending', held)
        machine.proc.wait(30)
    except Failure as e:
        machine.stop()
        raise Failure('%s\nthe console\'s last lines:\n%s' % (e, machine.tail()))
    except subprocess.TimeoutExpired:
        machine.stop()
        raise Failure('qemu did not power off\n' + machine.tail())
    finally:
        machine.stop()
        # The whole console, for a look after a failure as well.
        with open(os.path.join(work, 'console.txt'), 'w') as f:
            f.write('\n'.join(machine.lines) + '\n')
    elapsed = time.monotonic() - machine.started
    results = parse_runs(machine.lines)
    failures = []

    # The pad game: its frame on the screen, keys, sound, exit status, log.
    pad_run = results.get('pad')
    check(pad_run is not None, 'the pad game never ran')
    check(pad_run['frame'] is not None or not frame_check, 'no held frame came back')
    if not frame_check:
        bad = []
    if not frame_check:
        print('emulated %s: the held frame is not compared (EMU_FRAME_CHECK=0)' % arch)
    elif bad:
        failures.append('the screen differs from frame %d in %d pixels, first at %r' % (HOLD_FRAME, len(bad), bad[0][:2]) +
                        ' (screen %r, frame %r)' % (bad[0][2], bad[0][3]))
    else:
        print('ok: the screen shows frame %d as SDL presents it (%s), pixel for pixel' % (HOLD_FRAME, placement))
    # Which SDL 1.2 launch.sh chose: the device's own where it has one, else the bundle's.
    device_class = root_class(root)
    if device_class:
        want_sdl = SDL_OF_CLASS[device_class]
        chosen = [l for l in pad_run['log'] if l.startswith('launch.sh: SDL 1.2 from')]
        print('emulated %s: %s root: %s' % (arch, device_class, chosen))
        if chosen != [want_sdl]:
            failures.append('on the %s root launch.sh should say %r, not %r' % (device_class, want_sdl, chosen))
    line = [l for l in pad_run['log'] if l.startswith('pad_game:')]
    print('emulated %s: pad game exit %s; log: %s' % (arch, pad_run['status'], line))
    if pad_run['status'] != 0:
        failures.append('the pad game exited with %s; log.txt:\n%s' % (pad_run['status'], '\n'.join(pad_run['log'][-15:])))
    moved = re.match(r'pad_game: \d+ frames, player at (\d+),(\d+), 1 jumps$', line[0]) if line else None
    if not moved or int(moved.group(1)) <= 20 or moved.group(2) != '120':
        failures.append('the keys did not move the player right and jump once: %r' % line)
    rate, channels, count, peak, loud = sound_summary(machine.wav)
    print('emulated %s: sound %d Hz x %d, %.2f s, peak %d, %d loud samples' %
          (arch, rate, channels, count / channels / rate, peak, len(loud)))
    if peak < 2000 or len(loud) < rate * channels // 20:
        failures.append('the jump effect did not come out of the sound card (peak %d, %d loud samples)' % (peak, len(loud)))

    # The crash: its status and log.
    crash_run = results.get('crash')
    check(crash_run is not None, 'the crashing game never ran')
    print('emulated %s: the crashing game: exit %s; log.txt ends:\n%s' %
          (arch, crash_run['status'], '\n'.join('  | ' + l for l in crash_run['log'][-5:])))
    if crash_run['status'] != 139 or 'crash: about to fault' not in crash_run['log']:
        failures.append('the crashing game reported status %s, not a segmentation fault (139)' % crash_run['status'])
    print('emulated %s: one boot, two games, %.1f s' % (arch, elapsed))
    if failures:
        raise Failure('\n'.join(failures) + '\nthe console\'s last lines:\n' + machine.tail())


def case_hang(arch, kernel, root, pad_zip, work):
    """An init that hangs, with a short limit: a failure with the console's tail, qemu gone."""
    limit = int(os.environ.get('EMU_HANG_LIMIT', '40'))
    pad = unzip_bundle(pad_zip, os.path.join(work, 'bundles'))
    initrd = os.path.join(work, 'initrd-hang.gz')
    make_initramfs(arch, kernel, root, {os.path.basename(pad): pad}, [], initrd)
    machine = Machine(arch, kernel, initrd, work, 'spritefw.hang')
    try:
        machine.wait_line(lambda l: l.startswith('EMU-UP'), limit, 'the device booting')
        machine.stop()
        raise Failure('the hanging init came up')
    except Failure as e:
        machine.stop()
        took = time.monotonic() - machine.started
        message = str(e)
        if message == 'the hanging init came up':
            raise
        print('emulated %s: as expected: %s; qemu ended after %.1f s; the console\'s tail:\n%s' %
              (arch, message, took, machine.tail(8)))
        check('not within %d s' % limit in message, 'the hang was not caught by the limit: ' + message)
        check(took < limit + 10, 'the limit took %.1f s to end qemu' % took)
        check(any('asked to hang' in l for l in machine.lines), 'the console does not show the init hanging')
        check(machine.proc.returncode is not None, 'qemu is still running')


def main(argv):
    if len(argv) != 7 or argv[1] not in ('check', 'hang'):
        print(__doc__, file=sys.stderr)
        return 2
    mode, arch, kernel, root, pad_zip, work = argv[1:]
    os.makedirs(work, exist_ok=True)
    try:
        (case_check if mode == 'check' else case_hang)(arch, os.path.abspath(kernel), os.path.abspath(root),
                                                      os.path.abspath(pad_zip), os.path.abspath(work))
    except Failure as e:
        print('FAIL: emulated %s: %s' % (arch, e))
        return 1
    print('ok: emulated %s %s' % (arch, mode))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
