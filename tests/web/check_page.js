// Plays the web builds in headless Chromium as a person would, through puppeteer-core: serves
// the folders on 127.0.0.1, runs the test program in fixed steps and compares the canvas with
// the desktop's saved frames pixel for pixel, ends it with Escape, and plays the pad game:
// the arrow key moves the player, the first button's effect reaches the page's audio, on the
// AudioWorklet path and on the ScriptProcessor path.
//   node check_page.js CHROMIUM SPRITETEST_DIR PAD_GAME_DIR FRAME:DESKTOP.bmp...
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [chromium, spritetestDir, padGameDir, ...frameArgs] = process.argv.slice(2);
if (!chromium || !spritetestDir || !padGameDir || frameArgs.length === 0) {
  console.error('usage: node check_page.js CHROMIUM SPRITETEST_DIR PAD_GAME_DIR FRAME:DESKTOP.bmp...');
  process.exit(2);
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};
function serve(roots) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const [, root, ...rest] = url.pathname.split('/');
    const dir = roots[root];
    const file = dir && path.join(dir, rest.join('/') || 'index.html');
    if (!file || !file.startsWith(dir + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The RGB of a BMP that SDL saved (24 or 32 bits, rows bottom-up unless the height is negative).
function readBmp(file) {
  const b = fs.readFileSync(file);
  if (b.toString('latin1', 0, 2) !== 'BM') throw new Error(`${file} is not a BMP`);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), rawHeight = b.readInt32LE(22);
  const bpp = b.readUInt16LE(28), height = Math.abs(rawHeight);
  if (bpp !== 24 && bpp !== 32) throw new Error(`${file}: ${bpp}-bit BMPs are not read here`);
  const stride = Math.ceil(width * bpp / 32) * 4, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; x++) {
      const p = row + x * bpp / 8, o = (y * width + x) * 3;
      rgb[o] = b[p + 2]; rgb[o + 1] = b[p + 1]; rgb[o + 2] = b[p];
    }
  }
  return {width, height, rgb};
}

async function canvasRgb(page) {
  return page.evaluate(() => {
    const c = Module.canvas, d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = [];
    for (let i = 0; i < d.length; i += 4) rgb.push(d[i], d[i + 1], d[i + 2]);
    return {width: c.width, height: c.height, rgb};
  });
}

async function open(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', e => console.log(`page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.spritefwStarted, {timeout: 60000});
  return page;
}

// Held over a few frames: a press and release within one frame is one the game may not see.
// The page's audio once the effect has been heard (or after ten seconds of silence).
async function pressSpace(page) {
  await page.keyboard.down('Space');
  await page.waitForFunction(n => Module.spritefwFrames > n + 5, {}, await page.evaluate(() => Module.spritefwFrames));
  await page.keyboard.up('Space');
  await page.waitForFunction(() => Module.spritefwAudio.peak > 1000, {timeout: 10000}).catch(() => {});
  return page.evaluate(() => Module.spritefwAudio);
}

(async () => {
  const server = await serve({spritetest: path.resolve(spritetestDir), pad_game: path.resolve(padGameDir)});
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
  try {
    // Fixed steps on the virtual clock: frame N of the page is frame N of the desktop.
    for (const arg of frameArgs) {
      const [frame, bmp] = [arg.slice(0, arg.indexOf(':')), arg.slice(arg.indexOf(':') + 1)];
      const page = await open(browser, `${base}/spritetest/?SPRITEFW_FIXED_STEP=1&SPRITEFW_QUIT_AFTER=${frame}`);
      await page.waitForFunction(() => Module.spritefwExit !== undefined, {timeout: 120000});
      const shot = await canvasRgb(page), want = readBmp(bmp);
      let differ = 0;
      for (let i = 0; i < want.width * want.height; i++) {
        if (shot.rgb[i * 3] !== want.rgb[i * 3] || shot.rgb[i * 3 + 1] !== want.rgb[i * 3 + 1] ||
            shot.rgb[i * 3 + 2] !== want.rgb[i * 3 + 2]) differ++;
      }
      check(shot.width === want.width && shot.height === want.height, `frame ${frame}: the canvas is ${shot.width}x${shot.height}`);
      check(differ === 0, `frame ${frame}: ${differ} pixels differ from the desktop's`);
      check(await page.evaluate(() => Module.spritefwExit) === 0, `frame ${frame}: the program ended with status 0`);
      await page.close();
    }

    // Paced, on the page's clock: the program draws frames until Escape ends it.
    {
      const page = await open(browser, `${base}/spritetest/`);
      await page.waitForFunction(() => Module.spritefwFrames > 30, {timeout: 60000});
      check(await page.evaluate(() => Module.spritefwExit) === undefined, 'the paced program runs until a key ends it');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => Module.spritefwExit !== undefined, {timeout: 30000}).catch(() => {});
      check(await page.evaluate(() => Module.spritefwExit) === 0, 'Escape ends the paced program with status 0');
      await page.close();
    }

    // The pad game: held Right moves the player; Space plays the jump effect, heard on the
    // AudioWorklet path, which Chromium has.
    {
      const page = await open(browser, `${base}/pad_game/`);
      await page.waitForFunction(() => Module.spritefwFrames > 10 && Module.spritefwAudio, {timeout: 60000});
      await page.waitForFunction(() => Module.spritefwAudio.blocks > 4, {timeout: 30000});
      check(await page.evaluate(() => Module.spritefwAudio.peak) === 0, 'the pad game is silent before a button');
      const before = await canvasRgb(page);
      await page.keyboard.down('ArrowRight');
      await page.waitForFunction(n => Module.spritefwFrames > n + 20, {}, await page.evaluate(() => Module.spritefwFrames));
      await page.keyboard.up('ArrowRight');
      const after = await canvasRgb(page);
      // The player (the picture's top-left corner) starts at the left: its first column moves right.
      let moved = 0;
      for (let y = 0; y < before.height; y++) {
        for (let x = 0; x < 40; x++) {
          const i = (y * before.width + x) * 3;
          if (before.rgb[i] !== after.rgb[i] || before.rgb[i + 1] !== after.rgb[i + 1] || before.rgb[i + 2] !== after.rgb[i + 2]) moved++;
        }
      }
      check(moved > 0, `held Right changes the left of the screen (${moved} pixels)`);
      const heard = await pressSpace(page);
      const said = await page.evaluate(() => document.getElementById('sound').textContent);
      check(heard.path === 'worklet' && said.startsWith('Sound: AudioWorklet'),
            `the page plays through its AudioWorklet and says so (${heard.path}: "${said}")`);
      check(heard.peak > 1000, `Space's effect reaches the worklet's output (peak ${heard.peak} at ${heard.rate} Hz)`);
      // Latency: the player's queue holds a few blocks, not more.
      check(heard.mostQueued >= 1 && heard.mostQueued <= 3,
            `the worklet's queue holds at most 3 blocks of ${heard.frames} frames (${heard.mostQueued}; ${heard.dry} quanta ran dry)`);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => Module.spritefwExit !== undefined, {timeout: 30000}).catch(() => {});
      check(await page.evaluate(() => Module.spritefwExit) === 0, 'Escape ends the pad game with status 0');
      await page.close();
    }

    // The ScriptProcessor path: asked for in the address, and where a browser has no AudioWorklet.
    for (const [how, query, hide] of [['asked for', '?SPRITEFW_WEB_AUDIO=scriptprocessor', false],
                                      ['without AudioWorklet', '', true]]) {
      const page = await browser.newPage();
      page.on('pageerror', e => console.log(`page error: ${e.message}`));
      if (hide) {
        await page.evaluateOnNewDocument(() => {
          Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined});
        });
      }
      await page.goto(`${base}/pad_game/${query}`);
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.spritefwFrames > 10 &&
                                       Module.spritefwAudio && Module.spritefwAudio.blocks > 4, {timeout: 60000});
      const heard = await pressSpace(page);
      check(heard.path === 'scriptprocessor' && heard.peak > 1000,
            `${how}: Space's effect reaches the ScriptProcessor's output (${heard.path}, peak ${heard.peak})`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failures === 0 ? 'all page checks passed' : `${failures} page checks failed`);
  process.exit(failures === 0 ? 0 : 1);
})().catch(e => { console.log(`FAIL ${e.stack || e}`); process.exit(1); });
