"""End-to-end runs of the test program under a virtual X server.

    e2e_x11.py full      window, text, pictures, keys, and the three ways to quit
    e2e_x11.py valgrind  a short run under valgrind memcheck
    e2e_x11.py soak      5,000 frames or more with keys pressed throughout, memory watched
    e2e_x11.py scale     SPRITEFW_SCALE=3: a 3 x window; bad values refused with one line and 1 x
    e2e_x11.py screens   SPRITEFW_SCALE=auto on screens of handheld sizes: the frame enlarged, centred

Environment: PROGRAM (the binary), DATA_DIR, SOURCE_DIR, BUILD_DIR (artifacts go to
BUILD_DIR/e2e-artifacts). Exit status 0 = pass, 1 = fail, 77 = a needed tool is missing.

How sprites are counted: the scene's layout is fixed (srand(1), glibc's rand) and every mover's
position depends only on the number of running updates, which is the step count on the first
debug line minus the loading step. So for each screenshot the expected frame is painted for
every shown count 1..63 (slot 0, then slots 2..n, each a plain 128x128 copy of check.png on
black, the text read from the shot laid over it), and the count whose frame equals the shot
pixel for pixel is the number of pictures on screen. Overlapping sprites cannot fool this, and a
picture in the wrong place, a wrong colour or a stale frame leaves no count that matches.
"""

import os
import signal
import random
import re
import subprocess
import sys
import time

import screen_image as si
import x11_session as xs
from x11_session import Failure, check, wait_for

QUIT_WITHIN = 10.0  # a hang, not a speed: the machine may be loaded
# Under the memory checkers an SDL 2-based SDL 1.2 shows the screen through SDL 2's software
# renderer rather than Mesa's GL, whose own records and JIT code are not this program's.
SOFTWARE_PRESENTATION = {'SDL12COMPAT_OPENGL_SCALING': '0', 'SDL_RENDER_DRIVER': 'software'}


class Screen:
    """What the screen shows, read against the data files the program draws from."""

    def __init__(self, session, data_dir, patience=1):
        self.s = session
        # How many times longer than normal a key may take to show (under valgrind).
        self.patience = patience
        self.font = si.Font(os.path.join(data_dir, 'ascii.bmp'))
        width, height, rows = si.read_png(os.path.join(data_dir, 'check.png'))
        check(width >= si.SPRITE and height >= si.SPRITE, 'check.png is smaller than 128x128')
        self.picture = si.as565(rows)
        self.palette = set()
        for row in self.picture[:si.SPRITE]:
            for x in range(si.SPRITE):
                self.palette.add(tuple(row[3 * x:3 * x + 3]))
        check(not (self.palette & self.font.colours), 'check.png shares a colour with the font')
        needed = set('0123456789abcdef WorkTimeFrameSkipKeyInput:/D')
        clashes = [pair for pair in self.font.duplicates if set(pair) & needed]
        check(not clashes, 'the font draws these characters alike: %r' % clashes)
        self.model = si.SceneModel()
        self.shots = 0

    def read(self):
        shot = self.s.shot()
        self.shots += 1
        return shot, self.font.read_lines(shot)

    def wait_text(self, what, predicate, timeout):
        """Screenshots until the four debug lines satisfy predicate; returns (shot, lines)."""
        last = [None]

        def probe():
            self.s.alive()
            shot, lines = self.read()
            last[0] = lines
            if si.lines_problem(lines) is None and predicate(lines):
                return shot, lines
            return None
        try:
            return wait_for(what, probe, timeout)
        except Failure as e:
            raise Failure('%s; the lines last read: %r' % (e, last[0]))

    def first_frame(self, timeout):
        return self.wait_text('a rendered frame with the four debug lines', lambda lines: True, timeout)

    def positions(self, lines):
        return self.model.positions(int(lines[0]) - 1)

    def shown(self, shot, lines, name):
        """The number of pictures on screen; fails unless some count explains every pixel."""
        count, miss = si.match_shown_count(shot, self.picture, self.positions(lines), self.font, lines)
        if miss:
            path = self.s.save(name + '.ppm', shot)
            raise Failure('%s: no sprite count explains the screen (best %d, %d pixels off); saved %s'
                          % (name, count, miss, path))
        return count

    def press(self, key, bits, hold=0.0):
        """Presses and releases a key, each half confirmed by the pad bits on the fourth line.

        Returns the shot and lines of the first frame that showed the key held.
        """
        self.s.xdotool_key('keydown', key)
        held = self.wait_text('%s held: "Key Input : %x"' % (key, bits),
                              lambda lines: lines[3] == 'Key Input : %x' % bits, 5 * self.patience)
        if hold:
            time.sleep(hold)
        self.s.xdotool_key('keyup', key)
        self.wait_text('%s released: "Key Input : 0"' % key, lambda lines: lines[3] == 'Key Input : 0',
                       5 * self.patience)
        return held

    def shown_now(self, name):
        shot, lines = self.read()
        check(si.lines_problem(lines) is None, '%s: %s' % (name, si.lines_problem(lines)))
        return self.shown(shot, lines, name)

    def rotated_box(self, shot, lines, name):
        """Checks the enlarged, turned sprite 0 alone on screen; returns its bounding box."""
        text = self.font.text_pixels(lines)
        others = 0
        for y in range(si.SCREEN_H):
            row = shot[y]
            for x in range(si.SCREEN_W):
                colour = tuple(row[3 * x:3 * x + 3])
                if colour != si.BLACK and colour not in self.palette and (x, y) not in text:
                    others += 1
        check(others == 0, '%s: %d pixels of the turned sprite are not colours of check.png' % (name, others))
        box = si.bounding_box(shot, self.palette, text)
        check(box is not None, '%s: no picture on screen' % name)
        x0, y0, x1, y1 = box
        w, h = x1 - x0 + 1, y1 - y0 + 1
        # 1.4 x 128 is 179; the turned square's corners reach out to about 253 across.
        check(w > si.SPRITE and h > si.SPRITE and w <= 256 and h <= 256,
              '%s: the turned sprite spans %dx%d, not more than 128x128' % (name, w, h))
        sx, sy = self.positions(lines)[0]
        cx, cy = sx + si.SPRITE // 2, sy + si.SPRITE // 2
        if x0 > 0 and x1 < si.SCREEN_W - 1:
            check(abs((x0 + x1) / 2 - cx) <= 2, '%s: turned sprite centred at x %.1f, sprite 0 at %d'
                  % (name, (x0 + x1) / 2, cx))
        if y0 > 0 and y1 < si.SCREEN_H - 1:
            check(abs((y0 + y1) / 2 - cy) <= 2, '%s: turned sprite centred at y %.1f, sprite 0 at %d'
                  % (name, (y0 + y1) / 2, cy))
        return box


def log(message):
    print(message, flush=True)


def window_properties(s):
    rc, out = s.tool('xprop', '-id', str(s.window), 'WM_NAME', 'WM_ICON_NAME')
    check(rc == 0, 'xprop failed')
    props = ['WM_NAME', 'WM_ICON_NAME']
    # SDL 2 and 3 have no icon name: sdl12-compat keeps the one given and sets only the title.
    sdl_major = s.program_sdl_major()
    if sdl_major > 1 and 'WM_ICON_NAME:  not found' in out:
        props.remove('WM_ICON_NAME')
    for prop in props:
        m = re.search(r'^%s\([A-Z_0-9]+\) = "(.*)"$' % prop, out, re.M)
        check(m and m.group(1) == xs.TITLE, '%s is not %r: %s' % (prop, xs.TITLE, out.strip()))
    size = s.window_size()
    check(size == (320, 240), 'the window is not 320x240 but %dx%d' % size)
    log('window %#x: %s %r, 320x240 (SDL 1.2 over SDL %d)' % (s.window, ' and '.join(props), xs.TITLE, sdl_major))


def start(s, data_dir, timeout=30, patience=1, **kw):
    s.start_program(**kw)
    s.find_window(timeout)
    screen = Screen(s, data_dir, patience)
    shot, lines = screen.first_frame(timeout)
    s.focus()
    time.sleep(0.1)  # key events in the first moments after mapping can be lost
    return screen, shot, lines


def quit_and_check(s, how, action, within):
    sent = time.monotonic()
    action()
    status, _ = s.wait_exit(within)
    took = time.monotonic() - sent
    check(status == 0, '%s: exit status %d, not 0' % (how, status))
    log('%s: the program ended with status 0 after %.0f ms' % (how, 1000 * took))


def scenario_full(s, data_dir):
    screen, shot, lines = start(s, data_dir)
    window_properties(s)

    check(lines[3] == 'Key Input : 0', 'with no key held line 4 reads %r' % lines[3])
    first = screen.shown(shot, lines, 'first-frame')
    check(first == 1, 'the first frame shows %d pictures, not 1' % first)
    log('first frame read: %r, one picture where the seeded layout puts sprite 0' % lines)
    step_a = int(lines[0])
    shot_b, lines_b = screen.wait_text('the step count to grow by 10',
                                       lambda ls: int(ls[0]) >= step_a + 10, 5)
    check(shot_b != shot, 'the screen did not change between step %d and %d' % (step_a, int(lines_b[0])))
    check(screen.shown(shot_b, lines_b, 'later-frame') == 1, 'the later frame does not show one picture')
    x_a, y_a = screen.positions(lines)[0]
    x_b, y_b = screen.positions(lines_b)[0]
    log('motion: step %d -> %d, sprite 0 from (%d, %d) to (%d, %d); both frames exact'
        % (step_a, int(lines_b[0]), x_a, y_a, x_b, y_b))

    # Holding Up: the bit shows while held, one more picture appears, once.
    held_shot, held_lines = screen.press('Up', 0x1, hold=0.25)
    check(screen.shown(held_shot, held_lines, 'up-held') == 2, 'holding Up did not give 2 pictures')
    check(screen.shown_now('up-released') == 2, 'after holding Up for 250 ms the count is not 2')
    log('Up held: "Key Input : 1" and 2 pictures; released: "Key Input : 0", still 2')

    more = 5
    for _ in range(more):
        screen.press('Up', 0x1)
    count = screen.shown_now('after-ups')
    check(count == 2 + more, '%d more Up presses gave %d pictures, not %d' % (more, count, 2 + more))
    log('%d more Up presses: %d pictures' % (more, count))

    for key, bits in [('Left', 0x4), ('Right', 0x8), ('x', 0x20), ('c', 0x40), ('v', 0x80)]:
        screen.press(key, bits)
    s.xdotool_key('keydown', 'Left')
    s.xdotool_key('keydown', 'Right')
    screen.wait_text('Left and Right held: "Key Input : c"', lambda ls: ls[3] == 'Key Input : c', 5)
    s.xdotool_key('keyup', 'Left')
    screen.wait_text('Right still held: "Key Input : 8"', lambda ls: ls[3] == 'Key Input : 8', 5)
    s.xdotool_key('keyup', 'Right')
    screen.wait_text('both released', lambda ls: ls[3] == 'Key Input : 0', 5)
    check(screen.shown_now('after-bits') == count, 'keys without a scene action changed the picture count')
    log('Left 4, Right 8, x 20, c 40, v 80, Left+Right c: shown on line 4; count unchanged')

    for _ in range(3):
        screen.press('Down', 0x2)
    check(screen.shown_now('after-3-downs') == count - 3, '3 Down presses did not take 3 pictures away')
    for _ in range(count - 3):  # one more than is left to take away: sprite 0 stays
        screen.press('Down', 0x2)
    check(screen.shown_now('after-all-downs') == 1, 'Down presses did not leave exactly one picture')
    log('Down: 3 presses -> %d pictures; %d more -> 1 (the last press refused)' % (count - 3, count - 3))

    held_shot, held_lines = screen.press('space', 0x10)
    boxes = []
    shots = []
    for i in range(3):
        time.sleep(0.15)
        shot_r, lines_r = screen.read()
        check(si.lines_problem(lines_r) is None, 'rotating: %s' % si.lines_problem(lines_r))
        boxes.append(screen.rotated_box(shot_r, lines_r, 'rotating-%d' % i))
        shots.append(shot_r)
    check(shots[0] != shots[1] != shots[2], 'the turned sprite does not change between shots')
    log('Space: sprite 0 drawn enlarged and turning, boxes %s' % boxes)
    screen.press('z', 0x10)
    check(screen.shown_now('rotation-off') == 1, 'z did not turn the enlarged sprite back into a plain one')
    log('z: back to one plain 128x128 picture')

    quit_and_check(s, 'Escape', lambda: s.xdotool_key('key', 'Escape'), QUIT_WITHIN)
    log('screenshots read: %d' % screen.shots)


def scenario_quit(s, data_dir, how):
    start(s, data_dir)
    if how == 'q':
        quit_and_check(s, 'q', lambda: s.xdotool_key('key', 'q'), QUIT_WITHIN)
    else:
        quit_and_check(s, 'WM_DELETE_WINDOW', lambda: s.conn.request_close(s.window), QUIT_WITHIN)

SCALE = 3
SCALE_SCREEN = '1280x1024x24'  # room for the whole 960 x 720 window, which must be on screen to read


# A screenshot of the live window may catch it while a frame is put on it, its blocks then of
# two frames: such a picture is taken again, and the wait fails only if none comes clean.
def shrink(rows, n, width, height):
    """The frame under an n x nearest-neighbour enlargement, and the blocks that are not one colour."""
    small = []
    mixed = 0
    for y in range(height):
        block_rows = rows[n * y:n * y + n]
        out = bytearray(3 * width)
        for x in range(width):
            colour = block_rows[0][3 * n * x:3 * n * x + 3]
            out[3 * x:3 * x + 3] = colour
            for row in block_rows:
                if row[3 * n * x:3 * n * x + 3 * n] != colour * n:
                    mixed += 1
                    break
        small.append(bytes(out))
    return small, mixed


def mixed_blocks(what, mixed, factor):
    """What a failed wait says of the last screenshot's blocks that were not one colour."""
    return '; %s: %d of the %d x %d blocks are not one colour' % (what, mixed, factor, factor) if mixed else ''


def scale_messages(s):
    with open(s.log, errors='replace') as f:
        return [line for line in f.read().splitlines() if 'SPRITEFW_SCALE' in line]


def scenario_scale(s, data_dir, value):
    s.start_program(extra_env={'SPRITEFW_SCALE': value})
    s.find_window()
    screen = Screen(s, data_dir)
    # Over SDL 2 the library scales its window, on classic SDL 1.2 the framework its frames.
    sdl_major = xs.linked_sdl_major(s.program)
    scale = SCALE if value == str(SCALE) else 1
    width, height = si.SCREEN_W * scale, si.SCREEN_H * scale

    def probe():
        s.alive()
        if s.window_size() != (width, height):
            return None
        rows = s.conn.screenshot(s.window, width, height)
        if rows is None:
            return None
        small, mixed = shrink(rows, scale, si.SCREEN_W, si.SCREEN_H)
        lines = screen.font.read_lines(small)
        if si.lines_problem(lines) is not None:
            return None
        if mixed:
            torn[0] = mixed
            return None
        return small, lines
    torn = [0]
    try:
        small, lines = wait_for('a %dx%d window showing the four debug lines' % (width, height), probe, 10)
    except Failure:
        raise Failure('%s; the window is %dx%d%s' % (sys.exc_info()[1], *s.window_size(),
                                                     mixed_blocks('SPRITEFW_SCALE=%s' % value, torn[0], scale)))
    check(screen.shown(small, lines, 'scale-%s' % value) == 1,
          'SPRITEFW_SCALE=%s: the shrunk screen does not show the first frame' % value)
    messages = scale_messages(s)
    if scale > 1:
        check(messages == [], 'SPRITEFW_SCALE=%s over SDL %d said: %r' % (value, sdl_major, messages))
    else:
        check(len(messages) == 1, 'SPRITEFW_SCALE=%s over SDL %d: %d lines about it, not 1: %r'
              % (value, sdl_major, len(messages), messages))
    log('SPRITEFW_SCALE=%s over SDL %d: a %dx%d window%s, the first frame exact, lines %r%s'
        % (value, sdl_major, width, height, ', every %d x %d block one colour' % (scale, scale) if scale > 1 else '',
           lines, ', said %r' % messages[0] if messages else ''))
    # Quitting is the full scenario's to time; here the window's close just ends the run.
    quit_and_check(s, 'WM_DELETE_WINDOW', lambda: s.conn.request_close(s.window), 5)


# Handheld screens and the factor that fits each; an explicit factor too large for its screen.
SCREENS = [('640x480', 'auto', 2), ('720x720', 'auto', 2), ('752x560', 'auto', 2), ('1024x768', 'auto', 3),
           ('1280x720', 'auto', 3), ('640x480', '3', 2)]


def scenario_screen(s, data_dir, size, value, factor):
    width, height = (int(v) for v in size.split('x'))
    sdl_major = xs.linked_sdl_major(s.program)
    if value != 'auto' and sdl_major > 1:
        log('SPRITEFW_SCALE=%s on %s: left to the SDL 2-based library\'s own scaling here' % (value, size))
        return
    s.start_program(extra_env={'SPRITEFW_SCALE': value})
    s.find_window()
    screen = Screen(s, data_dir)
    # auto fills the screen (full screen); a factor gives a window of the frame times that factor.
    win_w, win_h = (width, height) if value == 'auto' else (si.SCREEN_W * factor, si.SCREEN_H * factor)
    left = (win_w - si.SCREEN_W * factor) // 2
    top = (win_h - si.SCREEN_H * factor) // 2

    def probe():
        s.alive()
        if s.window_size() != (win_w, win_h):
            return None
        # A full-screen picture is read from the screen itself (classic SDL draws it in a window of its own).
        rows = s.conn.screenshot(s.conn.root() if value == 'auto' else s.window, win_w, win_h)
        if rows is None:
            return None
        picture = [row[3 * left:3 * (left + si.SCREEN_W * factor)] for row in rows[top:top + si.SCREEN_H * factor]]
        small, mixed = shrink(picture, factor, si.SCREEN_W, si.SCREEN_H)
        lines = screen.font.read_lines(small)
        if si.lines_problem(lines) is not None:
            return None
        if mixed:
            torn[0] = mixed
            return None
        lit = 0
        for y, row in enumerate(rows):
            if top <= y < top + si.SCREEN_H * factor:
                lit += sum(1 for v in row[:3 * left] + row[3 * (left + si.SCREEN_W * factor):] if v)
            else:
                lit += sum(1 for v in row if v)
        return small, lines, lit
    torn = [0]
    try:
        small, lines, lit = wait_for('a %dx%d window showing the four debug lines' % (win_w, win_h), probe, 10)
    except Failure:
        raise Failure('%s; the window is %dx%d%s' % (sys.exc_info()[1], *s.window_size(),
                                                     mixed_blocks(size, torn[0], factor)))
    check(lit == 0, '%s: %d colour values around the picture are not black' % (size, lit))
    check(screen.shown(small, lines, 'screen-%s' % size) == 1,
          '%s: the shrunk picture does not show the first frame' % size)
    messages = scale_messages(s)
    check(len(messages) == (0 if value == 'auto' else 1),
          'SPRITEFW_SCALE=%s on %s: lines about it: %r' % (value, size, messages))
    log('SPRITEFW_SCALE=%s on %s over SDL %d: a %dx%d window, the frame %d x at (%d, %d), borders black, '
        'every block one colour, the first frame exact%s'
        % (value, size, sdl_major, win_w, win_h, factor, left, top, ', said %r' % messages[0] if messages else ''))
    # Ended as a handheld's launcher ends a game: over SDL 3 a full-screen window's close request
    # does not always reach the program, and closing is the full scenario's to check.
    quit_and_check(s, 'SIGTERM', lambda: s.proc.send_signal(signal.SIGTERM), 10)


def scenario_valgrind(s, data_dir, source_dir):
    vlog = os.path.join(s.artifacts, 'valgrind.log')
    supp = os.path.join(source_dir, 'tests', 'valgrind.supp')
    prefix = ['valgrind', '--tool=memcheck', '--leak-check=full', '--show-leak-kinds=definite,indirect',
              '--errors-for-leak-kinds=definite,indirect', '--error-exitcode=99', '--track-origins=yes',
              # Names the GL driver's frames in leak reports after it has been unloaded.
              '--keep-debuginfo=yes',
              '--suppressions=' + supp, '--log-file=' + vlog]
    screen, shot, lines = start(s, data_dir, timeout=300, patience=6, prefix=prefix)
    log('under valgrind: first frame %r' % lines)
    screen.press('Up', 0x1)
    screen.press('space', 0x10)  # the turning sprite: the renderer's temporary surfaces
    time.sleep(0.5)
    screen.press('space', 0x10)
    screen.press('Down', 0x2)
    sent = time.monotonic()
    s.xdotool_key('key', 'Escape')
    status, _ = s.wait_exit(300)
    with open(vlog) as f:
        report = f.read()
    summary = re.search(r'ERROR SUMMARY: (\d+) errors', report)
    check(summary, 'no valgrind summary in %s' % vlog)
    for kind in ('definitely', 'indirectly'):
        m = re.search(r'%s lost: ([\d,]+) bytes' % kind, report)
        check(m is None or m.group(1) == '0', '%s lost %s bytes; see %s' % (kind, m and m.group(1), vlog))
    check(summary.group(1) == '0', 'valgrind reports %s errors; see %s' % (summary.group(1), vlog))
    check(status == 0, 'exit status %d under valgrind (99 = valgrind found errors); see %s' % (status, vlog))
    suppressed = re.search(r'suppressed: ([\d,]+) bytes in ([\d,]+) blocks', report)
    log('valgrind: exit 0 %.1f s after Escape, 0 errors, nothing definitely or indirectly lost%s'
        % (time.monotonic() - sent, ' (suppressed: %s bytes in %s blocks)' % suppressed.groups() if suppressed else ''))


def proc_status(pid):
    values = {}
    try:
        with open('/proc/%d/status' % pid) as f:
            for line in f:
                key, _, rest = line.partition(':')
                if key in ('VmRSS', 'VmHWM'):
                    values[key] = int(rest.split()[0])
    except OSError:
        pass
    return values


def child_pid(pid, timeout=10):
    def probe():
        try:
            with open('/proc/%d/task/%d/children' % (pid, pid)) as f:
                kids = f.read().split()
            return int(kids[0]) if kids else None
        except OSError:
            return None
    return wait_for('the program under /usr/bin/time', probe, timeout)


SOAK_KEYS = ['Up', 'Up', 'Down', 'Down', 'space', 'z', 'Left', 'Right', 'x', 'c', 'v']


def scenario_soak(s, data_dir, source_dir, frames_wanted, seed):
    timelog = os.path.join(s.artifacts, 'soak-time.txt')
    extra = {
        'ASAN_OPTIONS': 'detect_leaks=1:abort_on_error=1:quarantine_size_mb=16',
        'UBSAN_OPTIONS': 'print_stacktrace=1:halt_on_error=1',
        'LSAN_OPTIONS': 'suppressions=' + os.path.join(source_dir, 'tests', 'lsan.supp'),
    }
    extra.update(SOFTWARE_PRESENTATION)
    if xs.linked_sdl_major(s.program) > 1:
        # LeakSanitizer's fast unwinder stops in SDL 2 and Mesa, which have no frame pointers, so
        # their own records cannot be told from the program's: over SDL 2 the exit-time leak
        # check is valgrind's (test_e2e_valgrind), and here memory must stay flat.
        extra['ASAN_OPTIONS'] = extra['ASAN_OPTIONS'].replace('detect_leaks=1', 'detect_leaks=0')
        log('soak: SDL 1.2 over SDL 2: no exit-time leak check here, peak memory watched')
    s.start_program(prefix=['/usr/bin/time', '-v', '-o', timelog], extra_env=extra, log_name='soak.log')
    pid = child_pid(s.proc.pid)
    s.inner_pid = pid
    s.find_window(60)
    s.conn.count_frames_of(s.window)
    screen = Screen(s, data_dir)
    screen.first_frame(60)
    s.focus()
    time.sleep(0.1)

    rng = random.Random(seed)
    held = set()
    presses = 0
    peak_at_1000 = None
    samples = []
    started = time.monotonic()
    deadline = started + 600
    next_sample = started
    while s.conn.drain_frames() < frames_wanted:
        s.alive()
        check(time.monotonic() < deadline, 'only %d frames in 600 s' % s.conn.frames)
        key = rng.choice(SOAK_KEYS)
        if key in held:
            s.conn.key(key, False)
            held.discard(key)
        else:
            s.conn.key(key, True)
            held.add(key)
            presses += 1
        time.sleep(rng.uniform(0.02, 0.08))
        now = time.monotonic()
        if now >= next_sample:
            next_sample = now + 1.0
            status = proc_status(pid)
            if status:
                samples.append((s.conn.frames, status.get('VmRSS', 0), status.get('VmHWM', 0)))
            if peak_at_1000 is None and s.conn.frames >= 1000 and status:
                peak_at_1000 = (s.conn.frames, status['VmHWM'])
    for key in list(held):
        s.conn.key(key, False)
    shot, lines = screen.wait_text('the debug lines after the soak', lambda ls: ls[3] == 'Key Input : 0', 10)
    end = proc_status(pid)
    elapsed = time.monotonic() - started
    frames = s.conn.drain_frames()
    s.xdotool_key('key', 'Escape')
    status, _ = s.wait_exit(30)
    with open(s.log, errors='replace') as f:
        output = f.read()
    for marker in ('AddressSanitizer', 'LeakSanitizer', 'runtime error', 'UndefinedBehaviorSanitizer'):
        check(marker not in output, 'sanitizer report in the program output (%s); see %s' % (marker, s.log))
    check(status == 0, 'exit status %d after the soak; see %s' % (status, s.log))
    with open(timelog) as f:
        maxrss = int(re.search(r'Maximum resident set size \(kbytes\): (\d+)', f.read()).group(1))
    check(peak_at_1000 is not None and end, 'no memory samples')
    growth = end['VmHWM'] - peak_at_1000[1]
    allowed = max(2048, peak_at_1000[1] // 50)
    log('soak: %d frames (counted by X damage events) in %.0f s, %d key presses, last lines %r'
        % (frames, elapsed, presses, lines))
    log('soak: peak RSS %d kB at frame %d, %d kB at frame %d (growth %d kB, allowed %d kB); '
        '/usr/bin/time maximum resident set size %d kB'
        % (peak_at_1000[1], peak_at_1000[0], end['VmHWM'], frames, growth, allowed, maxrss))
    log('soak: RSS samples (frame, VmRSS kB): %s'
        % ', '.join('%d:%d' % (f, r) for f, r, _ in samples[::max(1, len(samples) // 10)]))
    check(growth <= allowed, 'peak memory grew by %d kB after frame %d' % (growth, peak_at_1000[0]))


def main(argv):
    if len(argv) < 2 or argv[1] not in ('full', 'valgrind', 'soak', 'scale', 'screens'):
        print(__doc__)
        return 2
    mode = argv[1]
    tools = ['Xvfb', 'xdotool', 'xprop', 'xwininfo'] + {'valgrind': ['valgrind'], 'soak': ['/usr/bin/time']}.get(mode, [])
    missing = xs.require_tools(tools)
    if missing:
        print('SKIP: not installed: %s (./test.sh installs them)' % ' '.join(missing))
        return 77
    program = os.path.abspath(os.environ['PROGRAM'])
    data_dir = os.path.abspath(os.environ['DATA_DIR'])
    source_dir = os.path.abspath(os.environ.get('SOURCE_DIR', '.'))
    artifacts = os.path.join(os.path.abspath(os.environ.get('BUILD_DIR', '.')), 'e2e-artifacts', mode)
    os.makedirs(artifacts, exist_ok=True)
    try:
        if mode == 'full':
            for part in ('full', 'q', 'close'):
                with xs.Session(program, data_dir, artifacts) as s:
                    if part == 'full':
                        scenario_full(s, data_dir)
                    else:
                        scenario_quit(s, data_dir, part)
        elif mode == 'scale':
            # The value asked for, then the refused ones: 1 x with one line on every SDL 1.2.
            for value in (str(SCALE), '0', '9', 'big'):
                with xs.Session(program, data_dir, artifacts, screen=SCALE_SCREEN) as s:
                    scenario_scale(s, data_dir, value)
        elif mode == 'screens':
            for size, value, factor in SCREENS:
                with xs.Session(program, data_dir, artifacts, screen=size + 'x24') as s:
                    scenario_screen(s, data_dir, size, value, factor)
        elif mode == 'valgrind':
            with xs.Session(program, data_dir, artifacts) as s:
                scenario_valgrind(s, data_dir, source_dir)
        else:
            frames = int(os.environ.get('SOAK_FRAMES', '5000'))
            with xs.Session(program, data_dir, artifacts) as s:
                scenario_soak(s, data_dir, source_dir, frames, seed=7)
    except Failure as e:
        print('FAIL: %s' % e)
        return 1
    print('PASS')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
