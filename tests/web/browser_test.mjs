// The browser test of the web build: the site in build-web/site, served on
// 127.0.0.1, played in Debian's headless Chromium (software WebGL2) through
// puppeteer-core. It plays as a player does (real clicks and touches where
// the buttons are drawn) and reads the game through window.furrow.console.
//
//   node tests/web/browser_test.mjs SITE_DIR [--native-fps DAY NIGHT] [--shots DIR]
//
// Prints the figures of the web build: what a first visit downloads, the
// time to the first menu frame, and the frame rate of the busiest level by
// day and by night beside the native build's (when given).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
// puppeteer-core as tests/web/run installs it (build-web/test-tools).
const tools = process.env.FURROW_TEST_TOOLS || path.join(root, 'build-web/test-tools');
const { default: puppeteer } = await import(
  pathToFileURL(createRequire(path.join(tools, 'package.json')).resolve('puppeteer-core')).href);
const args = process.argv.slice(2);
const site = path.resolve(args[0] || path.join(root, 'build-web/site'));
const option = (name, n = 1) => {
  const i = args.indexOf(name);
  return i < 0 ? null : args.slice(i + 1, i + 1 + n);
};
const nativeFps = option('--native-fps', 2);
const shots = path.resolve((option('--shots') || [path.join(root, 'build-web/test')])[0]);
fs.mkdirSync(shots, { recursive: true });

const BUSIEST_LEVEL = 23;  // the city cotton field: the most objects (docs/render.md)
const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1 };
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

async function serve() {
  const port = await freePort();
  const server = spawn('python3', [path.join(root, 'engine/platform/web/serve.py'), site, String(port)], {
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  for (let i = 0; i < 100; i++) {
    const up = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1', () => {
        c.end();
        resolve(true);
      });
      c.on('error', () => resolve(false));
    });
    if (up) return { server, url: `http://127.0.0.1:${port}/` };
    await sleep(50);
  }
  server.kill();
  throw new Error('the site server did not start');
}

// One page of the game, with what its console said.
class Game {
  constructor(page) {
    Game.last = this;
    this.page = page;
    this.errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push(m.text());
    });
    page.on('pageerror', (e) => this.errors.push(e.message));
  }
  async open(url) {
    await this.page.goto(url, { waitUntil: 'load' });
    await this.page.waitForFunction('window.furrow && window.furrow.timing.firstFrame > 0', { timeout: 60000 });
  }
  async cmd(line) {
    return this.page.evaluate((l) => window.furrow.console(l), line);
  }
  // The answer's lines before its final "ok"; throws on "error:".
  async value(line) {
    const out = await this.cmd(line);
    const lines = out.trimEnd().split('\n');
    if (lines[lines.length - 1] !== 'ok') throw new Error(`${line}: ${out.trim()}`);
    return lines.slice(0, -1).join('\n');
  }
  async until(what, test, timeoutMs = 15000) {
    const t0 = Date.now();
    for (;;) {
      let v;
      try {
        v = await test();
      } catch (e) {
        v = false;
      }
      if (v) return v;
      if (Date.now() - t0 > timeoutMs) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }
  async scene() {
    return this.value('scene');
  }
  async active(p) {
    return (await this.cmd(`get ${p} activeInHierarchy`)).startsWith('true');
  }
  // The middle of a UI element in CSS pixels of the page (the game's
  // 1280 x 720 frame letterboxed into the canvas).
  async where(p) {
    const [x, y, w, h] = (await this.value(`rect ${p}`)).split(' ').map(Number);
    return this.page.evaluate((rx, ry) => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      const s = Math.min(c.width / 1280, c.height / 720);
      return { x: c.left + (c.width - 1280 * s) / 2 + rx * s, y: c.top + (c.height - 720 * s) / 2 + ry * s };
    }, x + w / 2, y + h / 2);
  }
  // The waiting panel before and after an interstitial covers the screen.
  async noWaitingPanel() {
    await this.until('the waiting panel to go', async () => !(await this.active('AdsManager/AdsBreak')), 10000);
  }
  // Shown, and when it is a button, interactable (a button waits for its screen).
  async ready(p) {
    await this.until(`${p} to show`, async () => (await this.active(p)) &&
      !(await this.cmd(`interactable ${p}`)).startsWith('false'));
  }
  async click(p) {
    await this.ready(p);
    if (!p.startsWith('AdsManager/')) await this.noWaitingPanel();
    const at = await this.where(p);
    await this.page.mouse.click(at.x, at.y);
  }
  async tap(p) {
    await this.ready(p);
    if (!p.startsWith('AdsManager/')) await this.noWaitingPanel();
    const at = await this.where(p);
    await this.page.touchscreen.tap(at.x, at.y);
  }
  // An interstitial over the screen gets its close button after a few
  // seconds; the player taps it.
  async closeInterstitial(how = 'tap') {
    if (!(await this.value('ads')).includes('on screen: interstitial')) return;
    await this[how]('AdsManager/HouseAdInterstitial/Close');
    await this.until('the interstitial to go', async () => !(await this.value('ads')).includes('on screen: interstitial'), 10000);
  }
  async frameRate(ms) {
    const f0 = Number((await this.value('time')).split(' ')[5]);
    const t0 = Date.now();
    await sleep(ms);
    const f1 = Number((await this.value('time')).split(' ')[5]);
    return ((f1 - f0) * 1000) / (Date.now() - t0);
  }
  // Whether a screenshot of the page shows a picture, not one flat colour.
  async screenshotShowsAPicture(file) {
    const png = await this.page.screenshot({ path: file });
    return this.page.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const colours = new Set();
      let sum = 0, sum2 = 0, n = 0;
      for (let i = 0; i < px.length; i += 4 * 97) {
        const v = px[i] + px[i + 1] + px[i + 2];
        colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
        sum += v;
        sum2 += v * v;
        n++;
      }
      const sd = Math.sqrt(sum2 / n - (sum / n) ** 2);
      return { colours: colours.size, sd };
    }, Buffer.from(png).toString('base64'));
  }
}

function siteSize() {
  let raw = 0, gz = 0;
  for (const f of fs.readdirSync(site)) {
    const p = path.join(site, f);
    if (!fs.statSync(p).isFile()) continue;
    const b = fs.readFileSync(p);
    raw += b.length;
    gz += zlib.gzipSync(b, { level: 9 }).length;
  }
  return { raw, gz };
}

const MB = (n) => (n / 1e6).toFixed(2) + ' MB';
// From the console's `vehicle` answer.
const speedOf = (s) => Number((/speed (-?[\d.]+)/.exec(s) || [0, 0])[1]);
const position = (s) => ((/position (\S+) (\S+) (\S+)/.exec(s) || []).slice(1, 4)).map(Number);

// The busiest level's frame rate by day and by night in one browser; null
// when its WebGL is not the named rasteriser.
async function measureSpeed(browser, url, rasteriser) {
  const bench = await browser.newPage();
  await bench.setViewport(DESKTOP);
  const renderer = await bench.evaluate(() => {
    const g = document.createElement('canvas').getContext('webgl2');
    const e = g && g.getExtension('WEBGL_debug_renderer_info');
    return g ? String(g.getParameter(e ? e.UNMASKED_RENDERER_WEBGL : g.RENDERER)) : 'no WebGL2';
  });
  if (!renderer.toLowerCase().includes(rasteriser.toLowerCase())) {
    console.log(`(no ${rasteriser} figure: the browser's WebGL is ${renderer})`);
    await bench.close();
    return null;
  }
  const bg = new Game(bench);
  await bg.open(url);
  const result = { rasteriser, renderer };
  for (const [name, sky] of [['day', 0], ['night', 1]]) {
    await bg.value(`static set General.CurrentLevel ${BUSIEST_LEVEL}`);
    await bg.value(`static set General.dayNightSkyBoxIndex ${sky}`);
    await bg.value('prefs set Env int 1');
    await bg.value('load GamePlay');
    await bg.value('ads finish skip').catch(() => {});
    await sleep(1500);
    result[name] = await bg.frameRate(4000);
    await bg.screenshotShowsAPicture(path.join(shots, `busiest-${name}-${rasteriser.toLowerCase()}.png`));
  }
  check(bg.errors.length === 0, `no error in the page console (${rasteriser})`, bg.errors.join(' | '));
  await bench.close();
  return result;
}

async function main() {
  const { server, url } = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'furrow-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required'],
  });
  const figures = {};
  try {
    // ---- First visit on a desktop-sized page: the notice, accepted by a real click.
    const page = await browser.newPage();
    await page.setViewport(DESKTOP);
    const game = new Game(page);
    // The loading bar's widths as the files arrive.
    await page.evaluateOnNewDocument(() => {
      window.furrowTestBar = [];
      new MutationObserver(() => {
        const bar = document.getElementById('bar-fill');
        const w = bar && parseFloat(bar.style.width);
        const seen = window.furrowTestBar;
        if (bar && !Number.isNaN(w) && seen[seen.length - 1] !== w) seen.push(w);
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['style'] });
    });
    await game.open(url);
    figures.firstVisitFrame = await page.evaluate('window.furrow.timing.firstFrame');
    const bar = await page.evaluate('window.furrowTestBar');
    const between = bar.filter((w) => w > 0 && w < 100);
    check(between.length >= 3 && bar.every((w, i) => i === 0 || w >= bar[i - 1]) && bar[bar.length - 1] === 100,
      'the loading bar fills step by step as the files arrive', `${bar.length} widths, ${between.length} between 0 and 100 %`);
    check((await game.scene()) === 'Splash', 'the game starts in the splash scene');
    const accept = 'Canvas/PrivacyPanel/Card/Accept';
    await game.until('the privacy notice', () => game.active(accept));
    await sleep(700);  // its show animation
    await game.click(accept);
    await game.until('the menu', async () => (await game.scene()) === 'Menu');
    check(true, 'a real click on ACCEPT leads to the menu');
    check((await game.value('prefs get privace_once')) === '1', 'the acceptance is stored');
    check(await game.until('the saved data written back',
      () => page.evaluate(() => {
        const s = window.furrow.storage();
        return s && s.loaded && !s.pending && s.writes > 1 && !s.problem;
      }), 3000), 'the store is written back to IndexedDB within a second or so');
    check(game.errors.length === 0, 'no error in the page console', game.errors.join(' | '));

    // ---- A reload: the menu without the notice; the start time.
    await page.reload({ waitUntil: 'load' });
    const start = await page.waitForFunction(() => {
      if (!window.furrow || !(window.furrow.timing.firstFrame > 0)) return false;
      // Every ad load fills from the first frame on: the app-open ad is ready for the return below.
      if (!window.furrowTestFill) window.furrowTestFill = window.furrow.console('ads fill on');
      const s = window.furrow.console('scene');
      if (s.startsWith('Splash') && window.furrow.console('get Canvas/PrivacyPanel/Card activeInHierarchy').startsWith('true'))
        window.furrowTestSawNotice = true;
      return s.startsWith('Menu') ? performance.now() : false;
    }, { polling: 10, timeout: 30000 });
    figures.startToMenu = await start.jsonValue();
    check(!(await page.evaluate('window.furrowTestSawNotice')), 'after a reload the menu comes without the notice');
    check(await game.until('the main menu', () => game.active('Canvas/MainMenu/PlayButton')), 'the main menu shows');

    // ---- The page follows the application state: hidden is the background.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await game.value('frames 2');
    check((await game.value('ads')).includes('application: background'), 'a hidden page is the background');
    const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    check(audio !== 'running', 'the sound is paused while the page is hidden', audio);
    await setHidden(false);
    await game.value('frames 2');
    const back = await game.value('ads');
    check(back.includes('application: foreground'), 'a visible page is the foreground again');
    check(back.includes('on screen: app-open'), 'the return to the foreground shows the app-open ad', back.split('\n')[0]);
    await game.until('the app-open ad to close', async () => {
      await game.click('AdsManager/HouseAdAppOpenAd/Close').catch(() => {});
      return (await game.value('ads')).includes('on screen: nothing');
    }, 10000);
    check(true, 'a click closes the app-open ad');

    // ---- The backquote opens the console over the game; a line typed there runs.
    // (A few frames between: the overlay opens in the frame that sees the key.)
    await page.keyboard.press('Backquote');
    await sleep(500);
    await page.keyboard.type('prefs set webtest_overlay int 7');
    await page.keyboard.press('Enter');
    await sleep(500);
    await page.keyboard.press('Backquote');
    check(await game.until('the typed line to run', async () => (await game.value('prefs get webtest_overlay')) === '7', 5000),
      'a line typed into the backquote console overlay runs');

    // ---- A level driven with the keyboard, then with a gamepad.
    await game.value('static set General.CurrentLevel 0');
    await game.value('load GamePlay');
    await sleep(1600);
    await game.closeInterstitial('click');
    await game.value('call @TractorEntry TractorEntry EnterVehicle');
    await game.click('GameCanvas/ObjectivePanel/Card/OkButton');
    await game.until('the driving controls', () => game.active('GameCanvas/DrivingControls/Accelerate'));
    const drive = async (what, hold, release) => {
      const before = await game.value('vehicle Tractors/Tractor0');
      await hold();
      await sleep(2500);
      const after = await game.value('vehicle Tractors/Tractor0');
      await release();
      const [x0, , z0] = position(before), [x1, , z1] = position(after);
      const moved = Math.hypot(x1 - x0, z1 - z0);
      check(speedOf(after) > 2 && moved > 1, `${what} drives the tractor`, `${speedOf(after)} km/h, ${moved.toFixed(1)} m`);
      await sleep(1500);  // it rolls to a stop
    };
    await drive('holding W on the keyboard', () => page.keyboard.down('KeyW'), () => page.keyboard.up('KeyW'));
    // A standard-mapping gamepad as the browser's Gamepad API reports it; its right trigger is the throttle.
    await page.evaluate(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
        timestamp: performance.now(), axes: [0, 0, 0, 0], buttons };
      window.furrowTestPad = pad;
      navigator.getGamepads = () => [pad];
      const e = new Event('gamepadconnected');
      e.gamepad = pad;
      window.dispatchEvent(e);
    });
    const trigger = (value) => page.evaluate((v) => {
      const pad = window.furrowTestPad;
      pad.buttons[7] = { pressed: v > 0, touched: v > 0, value: v };
      pad.timestamp = performance.now();
    }, value);
    await drive('holding a gamepad\'s right trigger', () => trigger(1), () => trigger(0));
    check(game.errors.length === 0, 'no error in the page console', game.errors.join(' | '));
    await page.close();

    // ---- A phone held sideways: start a level by touch and drive it by touch.
    const phone = await browser.newPage();
    await phone.emulate({ viewport: PHONE, userAgent: (await browser.userAgent()) + ' Mobile' });
    const pg = new Game(phone);
    await pg.open(url);
    const canvas = await phone.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight,
        scroll: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
        turn: getComputedStyle(document.getElementById('turn')).display };
    });
    check(canvas.cssW === PHONE.width && canvas.cssH === PHONE.height, 'the canvas fills the phone screen',
      `${canvas.cssW} x ${canvas.cssH} CSS px`);
    check(canvas.w === PHONE.width * 2 && canvas.h === PHONE.height * 2, 'a pixel ratio of 3 is drawn at the cap of 2',
      `${canvas.w} x ${canvas.h} pixels`);
    check(!canvas.scroll, 'no scrollbars');
    check(canvas.turn === 'none', 'no "turn your phone" screen in landscape');
    await phone.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: false });
    check(await phone.evaluate(() => getComputedStyle(document.getElementById('turn')).display) === 'flex',
      'held upright, the phone shows "turn your phone"');
    await phone.setViewport(PHONE);
    await pg.until('the menu', async () => (await pg.scene()) === 'Menu', 20000);
    for (const p of ['Canvas/MainMenu/PlayButton', 'Canvas/Garage/NextButton', 'Canvas/MissionSelection/StartButton',
      'Canvas/MissionSelection/DayNightPanel/Card/Day', 'Canvas/MissionSelection/ChallengePanel/Card/Offroad',
      'Canvas/MissionSelection/OffroadLevels/Card/Grid/Level0']) {
      await pg.tap(p);
      await sleep(1600);  // the waiting panel shows 1 s before an interstitial
      await pg.closeInterstitial();
    }
    await pg.until('the level', async () => (await pg.scene()) === 'GamePlay', 30000);
    check(true, 'a level started by taps on the menus');
    await sleep(1600);
    await pg.closeInterstitial();
    await pg.value('call @TractorEntry TractorEntry EnterVehicle');  // the door: the farmer walks no further here
    await pg.tap('GameCanvas/ObjectivePanel/Card/OkButton');
    await pg.until('the driving controls', () => pg.active('GameCanvas/DrivingControls/Accelerate'));
    const before = await pg.value('vehicle Tractors/Tractor0');
    // Two fingers at once: the accelerator and steering right, held together.
    const pedal = await pg.where('GameCanvas/DrivingControls/Accelerate');
    const steer = await pg.where('GameCanvas/DrivingControls/Buttons/SteerRight');
    const cdp = await phone.createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await touch('touchStart', [{ x: pedal.x, y: pedal.y, id: 1 }]);
    await sleep(300);
    await touch('touchStart', [{ x: pedal.x, y: pedal.y, id: 1 }, { x: steer.x, y: steer.y, id: 2 }]);
    await sleep(2500);
    const held = await pg.value('vehicle Tractors/Tractor0');
    await touch('touchEnd', []);
    const speed = speedOf, pos = position;
    const [x0, , z0] = pos(before), [x1, , z1] = pos(held);
    const moved = Math.hypot(x1 - x0, z1 - z0);
    const heading = (s) => Number((/heading (-?[\d.e+-]+)/.exec(s) || [0, 0])[1]);
    const turned = Math.abs(((heading(held) - heading(before) + 540) % 360) - 180);
    check(speed(held) > 2 && moved > 1, 'holding the accelerator with one finger drives the tractor',
      `${speed(held)} km/h, ${moved.toFixed(1)} m`);
    check(turned > 3, 'a second finger on the steering at the same time turns it', `${turned.toFixed(1)} degrees`);
    const shot = await pg.screenshotShowsAPicture(path.join(shots, 'phone-level.png'));
    check(shot.colours > 50 && shot.sd > 10, 'a screenshot of the level is not blank', `${shot.colours} colours`);
    check(pg.errors.length === 0, 'no error in the page console', pg.errors.join(' | '));
    await phone.close();

    // ---- A browser that keeps no storage for the page: the game runs, and says so.
    const bare = await (await browser.createBrowserContext()).newPage();
    await bare.setViewport(DESKTOP);
    await bare.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined });
    });
    const nb = new Game(bare);
    await nb.open(url);
    check((await nb.scene()) === 'Splash', 'without IndexedDB the game still starts');
    const status = await nb.value('prefs status');
    check(status.startsWith('saving not possible: ') && status.includes('IndexedDB'),
      'without IndexedDB `prefs status` says saving is not possible', status);
    check(nb.errors.length === 0, 'no error in the page console', nb.errors.join(' | '));
    await bare.close();

    // ---- A full quota: writing back to IndexedDB fails; the game plays on, says so, loses nothing.
    const fullContext = await browser.createBrowserContext();
    const full = await fullContext.newPage();
    await full.setViewport(DESKTOP);
    await full.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...a) {
        if (window.furrowTestQuotaFull) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return put.apply(this, a);
      };
    });
    const fq = new Game(full);
    await fq.open(url);
    const storage = () => full.evaluate(() => window.furrow.storage());
    await fq.until('the saved data loaded', async () => (await storage()).loaded);
    await full.evaluate(() => { window.furrowTestQuotaFull = true; });
    await fq.value('prefs set webtest_quota int 5');
    await fq.until('the failed write-back', async () => (await storage()).problem !== '', 5000);
    const fullStatus = await fq.value('prefs status');
    check(fullStatus.startsWith('saving not possible: ') && fullStatus.includes('QuotaExceededError'),
      'with the quota used up `prefs status` says saving is not possible', fullStatus);
    check((await fq.value('prefs get webtest_quota')) === '5', 'the game keeps the value it could not write');
    await fq.value('frames 30');
    check(fq.errors.length === 0, 'with the quota used up the game runs on with no error', fq.errors.join(' | '));
    const meanwhile = await fq.cmd('prefs set webtest_quota2 int 6');
    check(meanwhile.includes('the value is kept and saved when writing works again'),
      'a value set while the quota is full is answered as kept, not saved', meanwhile.trim());
    await full.evaluate(() => { window.furrowTestQuotaFull = false; });
    await fq.value('prefs set webtest_quota3 int 7').catch(() => {});  // a change: the page writes back again
    check(await fq.until('saving to work again', async () => (await fq.value('prefs status')) === 'ok', 10000),
      'once there is room again, the next write-back works and `prefs status` is ok');
    await full.reload({ waitUntil: 'load' });
    await full.waitForFunction('window.furrow && window.furrow.timing.firstFrame > 0', { timeout: 60000 });
    check((await fq.value('prefs get webtest_quota')) === '5' && (await fq.value('prefs get webtest_quota2')) === '6',
      'the values set while the quota was full are there after a reload');
    await fullContext.close();

    // ---- Speed: the busiest level at 1280 x 720, by day and by night, in
    // Chromium's own software WebGL (SwiftShader) and, where the browser can
    // use it, in Mesa's llvmpipe (the rasteriser the native figure is measured on).
    figures.speed = [await measureSpeed(browser, url, 'SwiftShader')];
    const llvmpipeProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'furrow-chromium-'));
    const llvmpipe = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      userDataDir: llvmpipeProfile,
      args: ['--no-sandbox', '--use-angle=gl-egl', '--use-gl=angle', '--ignore-gpu-blocklist',
        '--autoplay-policy=no-user-gesture-required'],
    }).catch(() => null);
    try {
      if (llvmpipe) figures.speed.push(await measureSpeed(llvmpipe, url, 'llvmpipe'));
    } finally {
      if (llvmpipe) await llvmpipe.close();
      fs.rmSync(llvmpipeProfile, { recursive: true, force: true });
    }
  } catch (e) {
    if (Game.last) await Game.last.page.screenshot({ path: path.join(shots, 'failure.png') }).catch(() => {});
    throw e;
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }

  const size = siteSize();
  console.log('');
  console.log(`web figures (${new Date().toISOString()}, ${os.cpus().length} cores seen):`);
  console.log(`  first visit downloads  ${MB(size.gz)} gzip-compressed (${MB(size.raw)} as files)   goal <= 3 MB`);
  console.log(`  first frame, 1st visit ${(figures.firstVisitFrame / 1000).toFixed(2)} s after navigation`);
  console.log(`  first menu frame       ${(figures.startToMenu / 1000).toFixed(2)} s after navigation (a later visit; the splash waits 1 s)   goal <= 3 s`);
  console.log(`  level ${BUSIEST_LEVEL} at 1280 x 720, the farmer's view, frames counted over 4 s; load average ${os.loadavg()[0].toFixed(1)}`);
  for (const sp of figures.speed.filter(Boolean)) {
    for (const [i, name] of ['day', 'night'].entries()) {
      const web = sp[name];
      const line = `  level ${BUSIEST_LEVEL} ${name.padEnd(5)}      ${web.toFixed(1)} fps in headless Chromium, ${sp.rasteriser}`;
      if (nativeFps) {
        const nat = Number(nativeFps[i]);
        console.log(`${line}; native ${nat.toFixed(1)} fps under Xvfb (llvmpipe): ${(web / nat).toFixed(2)} x   goal >= 0.6 x`);
      } else {
        console.log(line);
      }
    }
  }
  if (failures) {
    console.log(`\n${failures} check(s) failed`);
    process.exit(1);
  }
  console.log('\nall checks passed');
}

main().catch((e) => {
  console.error(e);
  console.error('(pictures of the last screens are in ' + shots + ')');
  process.exit(1);
});
