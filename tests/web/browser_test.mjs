// The browser test of the web build: the site in build-web/site, served on
// 127.0.0.1, played in Debian's headless Chromium (software WebGL2) through
// puppeteer-core. It plays as a player does (real clicks and touches where
// the buttons are drawn) and reads the game through window.furrow.console.
//
//   node tests/web/browser_test.mjs SITE_DIR [--native-fps DAY NIGHT] [--native-cpu DAY NIGHT] [--shots DIR] [--speed-only]
//
// Prints the figures of the web build: what a first visit downloads, the
// time to the first menu frame, and the frame rate of the busiest level by
// day and by night beside the native build's (when given).
import { execFileSync, spawn } from 'node:child_process';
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
const nativeCpu = option('--native-cpu', 2);
const speedOnly = args.includes('--speed-only');  // only the frame rates (for measuring)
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

// The site (or another folder) on a port of its own; each request goes to `log`.
async function serve(dir = site, log = null) {
  const port = await freePort();
  const server = spawn('python3', [path.join(root, 'engine/platform/web/serve.py'), dir, String(port), ...(log ? [log] : [])], {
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
  // Every button and held control (PointerEvents) shown under `root`, each
  // path by child index (names repeat among siblings).
  async buttons(root) {
    return this.page.evaluate((top) => {
      const run = (l) => window.furrow.console(l);
      const lines = (l) => {
        const o = run(l).trimEnd().split('\n');
        return o[o.length - 1] === 'ok' ? o.slice(0, -1) : [];
      };
      const found = [];
      const walk = (p) => {
        if (!run(`get ${p} activeInHierarchy`).startsWith('true')) return;
        const kinds = lines(`get ${p} components`);
        if (kinds.includes('Button') || kinds.includes('PointerEvents')) found.push(p);
        for (const c of lines(`get ${p} children`)) walk(`${p}/${c.split(' ')[0]}`);
      };
      walk(top);
      return found;
    }, root);
  }
  // Whether each button on the screen can be tapped: inside the picture (not
  // under the letterbox or off the page) and the first thing a tap at its
  // middle reaches, unless a panel over the whole screen (a dialog's shade)
  // covers it. `bad` lists the ones that cannot, with why; `small` the ones
  // whose tappable size (how far from the middle, along its row and its
  // column, a tap still reaches it) is under `thumbCss` CSS pixels, with
  // their size.
  async tappableButtons(roots, thumbCss, more = []) {
    const scale = await this.page.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      return Math.min(c.width / 1280, c.height / 720);
    });
    const rect = async (p) => {
      const r = await this.cmd(`rect ${p}`);
      return r.trimEnd().endsWith('ok') ? r.split('\n')[0].split(' ').map(Number) : null;
    };
    const bad = [], small = [];
    let n = 0, least = Infinity, leastName = '';
    let all = [...more];
    for (const root of roots) all = [...(await this.buttons(root)), ...all];
    const seen = new Set();
    for (const b of all) {
      const name = await this.value(`get ${b} path`);
      if (seen.has(name)) continue;
      seen.add(name);
      const r = await rect(b);
      if (!r) continue;  // not laid out (outside a canvas)
      const [x, y, w, h] = r;
      if (w <= 0 || h <= 0) continue;  // scaled to nothing: hidden (the farmer's pad while driving)
      if (x < -0.5 || y < -0.5 || x + w > 1280.5 || y + h > 720.5) {
        bad.push(`${name} lies outside the picture`);
        continue;
      }
      const hit = await this.value(`hit ${x + w / 2} ${y + h / 2}`);
      const handler = (/handler (.*)/.exec(hit) || [])[1];
      const element = (/element (.*)/.exec(hit) || [])[1];
      // The element's own handler, one inside it, or the control it is part of (a slider's handle).
      const reached = handler && (handler === name || handler.startsWith(name + '/') ||
        (element === name && name.startsWith(handler + '/')));
      if (!reached) {
        // The covering element, or a panel it is part of (and the button is not), spans the screen.
        let dialog = false;
        const parts = element && element !== '-' ? element.split('/') : [];
        for (let i = parts.length; i > 0 && !dialog; i--) {
          const p = parts.slice(0, i).join('/');
          if (name === p || name.startsWith(p + '/')) break;
          const over = await rect(p);
          dialog = !!over && over[0] <= 0.5 && over[1] <= 0.5 && over[0] + over[2] >= 1279.5 && over[1] + over[3] >= 719.5;
        }
        if (!dialog) bad.push(`${name} is covered by ${element}`);
        continue;
      }
      n++;
      const span = await this.tappableSpan(name, x + w / 2, y + h / 2);
      if (Math.min(span.w, span.h) * scale < least) least = Math.min(span.w, span.h) * scale, leastName = name.split('/').pop();
      if (Math.min(span.w, span.h) * scale < thumbCss)
        small.push(`${name.split('/').pop()} ${(span.w * scale).toFixed(0)} x ${(span.h * scale).toFixed(0)}`);
    }
    return { bad, small, n, least: `${leastName} ${least.toFixed(0)} CSS px` };
  }
  // How far a tap still reaches the control `name` (its handler, or the
  // control it is part of), walking out from (cx, cy) along the row and the
  // column within the picture: { w, h } in reference units.
  async tappableSpan(name, cx, cy) {
    return this.page.evaluate((nm, x0, y0) => {
      const reaches = (x, y) => {
        const o = window.furrow.console(`hit ${x} ${y}`);
        const handler = (/handler (.*)/.exec(o) || [])[1];
        return !!handler && (handler === nm || handler.startsWith(nm + '/') || nm.startsWith(handler + '/'));
      };
      const reach = (dx, dy) => {
        const inside = (t) => x0 + dx * t >= 0 && x0 + dx * t < 1280 && y0 + dy * t >= 0 && y0 + dy * t < 720;
        let d = 0;
        for (const step of [4, 1])
          while (d + step <= 600 && inside(d + step) && reaches(x0 + dx * (d + step), y0 + dy * (d + step))) d += step;
        return d;
      };
      return { w: reach(-1, 0) + reach(1, 0) + 1, h: reach(0, -1) + reach(0, 1) + 1 };  // the middle counted
    }, name, cx, cy);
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

// The processor time (ms) used so far by a process and all its children:
// the browser's own, its page's and its GPU process's.
function processTreeMs(rootPid) {
  const children = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const st = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = st.slice(st.lastIndexOf(')') + 2).split(' ');  // state ppid ... utime(12) stime(13)
      const ticks = Number(f[11]) + Number(f[12]);
      if (!children.has(f[1])) children.set(f[1], []);
      children.get(f[1]).push([d, ticks]);
    } catch (e) {
      // the process ended meanwhile
    }
  }
  let ticks = 0;
  const walk = (pid) => {
    for (const [c, t] of children.get(pid) || []) {
      ticks += t;
      walk(c);
    }
  };
  walk(String(rootPid));
  return (ticks * 1000) / CLOCK_TICKS;
}
const CLOCK_TICKS = (() => {
  try {
    return Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;
  } catch (e) {
    return 100;
  }
})();

// The busiest level's frame rate by day and by night in one browser, with
// the page's frames not held to the display (?uncapped: the native figure is
// not either), and the processor time the browser spends on each frame; null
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
  await bg.open(url + '?uncapped');
  const result = { rasteriser, renderer, cpu: {} };
  for (const [name, sky] of [['day', 0], ['night', 1]]) {
    await bg.value(`static set General.CurrentLevel ${BUSIEST_LEVEL}`);
    await bg.value(`static set General.dayNightSkyBoxIndex ${sky}`);
    await bg.value('prefs set Env int 1');
    await bg.value('load GamePlay');
    await bg.value('ads finish skip').catch(() => {});
    await sleep(1500);
    const f0 = Number((await bg.value('time')).split(' ')[5]), c0 = processTreeMs(browser.process().pid);
    result[name] = await bg.frameRate(4000);
    const f1 = Number((await bg.value('time')).split(' ')[5]), c1 = processTreeMs(browser.process().pid);
    result.cpu[name] = (c1 - c0) / Math.max(1, f1 - f0);
    await bg.screenshotShowsAPicture(path.join(shots, `busiest-${name}-${rasteriser.toLowerCase()}.png`));
  }
  check(bg.errors.length === 0, `no error in the page console (${rasteriser})`, bg.errors.join(' | '));
  await bench.close();
  return result;
}

// Everything but the speed: a player's visits, on a desktop and on a phone,
// and the browsers that keep no storage or run out of it.
async function playChecks(browser, url, requests, figures) {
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

    // ---- Offline and installable: the service worker keeps the whole site
    // after the first visit, from what the page itself downloaded.
    const siteFiles = fs.readdirSync(site).filter((f) => f !== 'sw.js' && fs.statSync(path.join(site, f)).isFile());
    const kept = await game.until('the service worker to keep the site', () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      if (!reg || !reg.active || reg.active.state !== 'activated' || !navigator.serviceWorker.controller) return false;
      const keys = (await caches.keys()).filter((k) => k.startsWith('furrow-'));
      return keys.length === 1 ? (await (await caches.open(keys[0])).keys()).map((r) => new URL(r.url).pathname.slice(1)) : false;
    }), 30000);
    const missing = siteFiles.filter((f) => !kept.includes(f));
    check(missing.length === 0, 'after the first visit the service worker keeps every file of the site',
      missing.length ? `missing ${missing.join(', ')}` : `${kept.length} files`);
    const sent = fs.readFileSync(requests, 'utf8').trim().split('\n').map((l) => l.split(' '))
      .filter(([, code]) => code === '200').map(([p]) => p.replace(/[?#].*/, '').replace(/^\//, '') || 'index.html');
    const twice = siteFiles.filter((f) => sent.filter((p) => p === f).length > 1);
    check(twice.length === 0, 'a first visit downloads each file once (the worker keeps what the page fetched)',
      twice.length ? `sent again: ${twice.join(', ')}` : `${sent.length} files sent`);
    const cdp0 = await page.createCDPSession();
    const { installabilityErrors } = await cdp0.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, 'the page is installable (no installability errors)',
      installabilityErrors.map((e) => e.errorId + (e.errorArguments || []).map((a) => ` ${a.name}=${a.value}`).join('')).join(', '));
    const appManifest = await cdp0.send('Page.getAppManifest');
    check(appManifest.errors.length === 0, 'the web app manifest has no errors', appManifest.errors.map((e) => e.message).join(' | '));
    await cdp0.detach();
    const manifest = await page.evaluate(async () => {
      const m = await (await fetch('manifest.webmanifest')).json();
      m.icons = await Promise.all(m.icons.map(async (i) => {
        const img = new Image();
        img.src = i.src;
        await img.decode().catch(() => {});
        return { ...i, got: `${img.naturalWidth}x${img.naturalHeight}` };
      }));
      return m;
    });
    const wrongIcons = manifest.icons.filter((i) => i.got !== i.sizes).map((i) => `${i.src} is ${i.got}, says ${i.sizes}`);
    check(wrongIcons.length === 0 && manifest.icons.some((i) => /any/.test(i.purpose || 'any') && parseInt(i.sizes, 10) >= 512) &&
      manifest.icons.some((i) => /maskable/.test(i.purpose || '')),
      'the manifest\'s icons exist at the sizes it gives (192 and 512, and a maskable one)',
      wrongIcons.join(', ') || manifest.icons.map((i) => `${i.src} ${i.got} ${i.purpose}`).join(', '));
    check(manifest.display === 'fullscreen' && manifest.orientation === 'landscape' && manifest.name === 'Furrow',
      'the manifest asks for a fullscreen landscape game named Furrow', `${manifest.display}, ${manifest.orientation}`);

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
    await sleep(600);
    await page.screenshot({ path: path.join(shots, 'desktop-menu.png') });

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
    await page.screenshot({ path: path.join(shots, 'desktop-level.png') });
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

    // ---- No network: a reload starts the game to the menu from the service worker's cache.
    const off = await browser.newPage();
    await off.setViewport(DESKTOP);
    const og = new Game(off);
    await og.open(url);
    await off.setOfflineMode(true);
    await off.reload({ waitUntil: 'load' });
    await off.waitForFunction('window.furrow && window.furrow.timing.firstFrame > 0', { timeout: 60000 });
    check(await off.evaluate(() => !navigator.onLine), 'the network is cut');
    check(await og.until('the menu', async () => (await og.scene()) === 'Menu', 20000),
      'with the network cut, a reload starts the game to the menu from the service worker\'s cache');
    await off.setOfflineMode(false);
    check(og.errors.length === 0, 'no error in the page console (offline)', og.errors.join(' | '));
    await off.close();

    // ---- A new build is not served stale: its worker is found on the next
    // visit, takes over once that page has loaded, and the visit after runs it.
    // (A copy of the site on a server of its own, in a profile of its own.)
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'furrow-site-'));
    fs.cpSync(site, copy, { recursive: true });
    const second = await serve(copy);
    const updateContext = await browser.createBrowserContext();
    try {
      const up = await updateContext.newPage();
      await up.setViewport(DESKTOP);
      const ug = new Game(up);
      const workerState = () => up.evaluate(async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        return { active: !!(reg && reg.active && navigator.serviceWorker.controller), waiting: !!(reg && (reg.waiting || reg.installing)),
          caches: (await caches.keys()).filter((k) => k.startsWith('furrow-')) };
      });
      const loaded = () => up.waitForFunction('window.furrow && window.furrow.timing.firstFrame > 0', { timeout: 60000 });
      await ug.open(second.url);
      const first = await ug.until('the first build kept', async () => {
        const w = await workerState();
        return w.active && !w.waiting && w.caches.length === 1 && w.caches[0];
      }, 30000);
      // The next build: a worker of a new version, a page with a mark of its own.
      const swFile = path.join(copy, 'sw.js'), indexFile = path.join(copy, 'index.html');
      fs.writeFileSync(swFile, fs.readFileSync(swFile, 'utf8').replace(/var CACHE = 'furrow-([0-9a-f]+)'/, "var CACHE = 'furrow-$1b'"));
      fs.writeFileSync(indexFile, fs.readFileSync(indexFile, 'utf8').replace('<title>', '<meta name="furrow-test-build" content="next">\n<title>'));
      const isNext = () => up.evaluate(() => !!document.querySelector('meta[name="furrow-test-build"]'));
      await up.reload({ waitUntil: 'load' });
      await loaded();
      check(!(await isNext()), 'the visit that finds a new build plays the kept one to its end (no page mixes two builds)');
      const next = await ug.until('the new build to take over', async () => {
        const w = await workerState();
        return w.active && !w.waiting && w.caches.length === 1 && w.caches[0] !== first && w.caches[0];
      }, 90000);  // the new worker fetches the whole site first: slow on a busy machine
      await up.reload({ waitUntil: 'load' });
      await loaded();
      check(await isNext(), 'the visit after runs the new build from its own cache, the old cache is gone', `${first} -> ${next}`);
      check(ug.errors.length === 0, 'no error in the page console (update)', ug.errors.join(' | '));
    } finally {
      await updateContext.close();
      second.server.kill();
      fs.rmSync(copy, { recursive: true, force: true });
    }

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
    // Each screen on the way: a picture of it; every button on it can be
    // tapped, over at least a thumb's tip each way (about 7 mm: 80 of the
    // frame's 720 units, 43 CSS px here; a lone small button's touch area
    // is 84, rows of them 80 apart share the space between them).
    const THUMB_CSS_PX = 43;
    const screens = [], smallButtons = [], leastTappable = [];
    for (const p of ['Canvas/MainMenu/PlayButton', 'Canvas/Garage/NextButton', 'Canvas/MissionSelection/StartButton',
      'Canvas/MissionSelection/DayNightPanel/Card/Day', 'Canvas/MissionSelection/ChallengePanel/Card/Offroad',
      'Canvas/MissionSelection/OffroadLevels/Card/Grid/Level0']) {
      await pg.ready(p);
      await pg.noWaitingPanel();
      await sleep(600);  // the screen's show animation
      // On a busy machine the interstitial of the last step may come only now.
      await pg.noWaitingPanel();
      await pg.closeInterstitial();
      const name = p.split('/').slice(1, -1).join('-');
      await phone.screenshot({ path: path.join(shots, `phone-${screens.length}-${name}.png`) });
      const t = await pg.tappableButtons(['Canvas'], THUMB_CSS_PX);
      screens.push(`${name}: ${t.bad.join('; ') || `${t.n} tappable`}`);
      if (t.small.length) smallButtons.push(`${name}: ${t.small.join(', ')}`);
      leastTappable.push(`${name}: ${t.least}`);
      await pg.closeInterstitial();
      await pg.tap(p);
      await sleep(1600);  // the waiting panel shows 1 s before an interstitial
      await pg.closeInterstitial();
    }
    await pg.until('the level', async () => (await pg.scene()) === 'GamePlay', 30000);
    check(true, 'a level started by taps on the menus');
    check(screens.every((l) => l.endsWith(' tappable')),
      'on the phone every button of the menus on the way is in the picture and the first thing a tap on it reaches', screens.join(' | '));
    check(smallButtons.length === 0, `on the phone every button of the menus on the way is at least ${THUMB_CSS_PX} CSS px to tap each way`,
      smallButtons.join(' | ') || `the least each way: ${leastTappable.join(' | ')}`);
    check((await pg.value('device')) === 'touch', 'the taps make touch the device in use (hints name the on-screen buttons)',
      await pg.value('device'));
    await sleep(1600);
    await pg.closeInterstitial();
    // At the door the task line names the on-screen button, not the key.
    await pg.value(`move Farmer ${await pg.value('get Tractors/Tractor0/DoorTrigger position')}`);
    const prompt = await pg.until('the door prompt', async () => {
      const t = await pg.value('text GameCanvas/Guide/TaskPanel/Task');
      return t.startsWith('Walk') ? false : t;
    }, 5000).catch(() => 'no prompt');
    check(prompt === 'Tap GET IN', 'on the phone the door prompt names the GET IN button, no key', prompt);
    await pg.value('call @TractorEntry TractorEntry EnterVehicle');  // the door: the farmer walks no further here
    await pg.tap('GameCanvas/ObjectivePanel/Card/OkButton');
    await pg.until('the driving controls', () => pg.active('GameCanvas/DrivingControls/Accelerate'));
    await sleep(500);
    const driving = await pg.tappableButtons(['GameCanvas', 'LevelsParent'], THUMB_CSS_PX, ['Buttons/SteerLeft', 'Buttons/SteerRight', 'Brake',
      'Accelerate', 'DrivingHud/GearLever/Handle'].map((p) => `GameCanvas/DrivingControls/${p}`));
    check(driving.bad.length === 0 && driving.n > 0, 'on the phone every button, pedal and steering button of the level is in the picture and answers a tap',
      driving.bad.join('; ') || `${driving.n} tappable`);
    check(driving.small.length === 0, `on the phone every control of the level is at least ${THUMB_CSS_PX} CSS px to tap each way`,
      driving.small.join(', ') || `the least each way: ${driving.least}`);
    // The thumbs' controls keep clear of the map, the speedometer, the task
    // line and the middle of the view (the road ahead).
    const rectOf = async (p) => {
      const r = await pg.cmd(`rect ${p}`);
      return r.trimEnd().endsWith('ok') ? r.split('\n')[0].split(' ').map(Number) : null;
    };
    const mapParts = (await pg.value('get MinimapCanvas children')).split('\n').filter(Boolean)
      .map((l) => `MinimapCanvas/${l.split(' ')[0]}`);
    const keepClear = [...mapParts, 'GameCanvas/Guide/Speedometer', 'GameCanvas/Guide/TaskPanel'];
    const thumbControls = ['Buttons/SteerLeft', 'Buttons/SteerRight', 'Wheel', 'Brake', 'Accelerate', 'DrivingHud/GearLever',
      'DrivingHud/Handbrake'].map((p) => `GameCanvas/DrivingControls/${p}`).concat(['LevelsParent/Level00/LevelHUD/BtnDown']);
    const overlaps = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
    const crowded = [];
    let placed = 0;
    for (const c of thumbControls) {
      const r = await rectOf(c);
      if (!r || r[2] <= 0) continue;  // the other scheme's wheel is not laid out
      placed++;
      if (overlaps(r, [1280 / 3, 720 / 4, 1280 / 3, 720 / 2])) crowded.push(`${c.split('/').pop()} in the middle of the view`);
      for (const o of keepClear) {
        const q = await rectOf(o);
        if (q && overlaps(r, q)) crowded.push(`${c.split('/').pop()} over ${o.split('/').pop()}`);
      }
    }
    check(crowded.length === 0 && placed >= 7, 'the driving controls keep clear of the map, the speedometer, the task line and the middle of the view',
      crowded.join('; ') || `${placed} controls`);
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
    await fq.until('the saved data loaded and written back', async () => {
      const st = await storage();
      return st.loaded && !st.pending;
    });
    await full.evaluate(() => { window.furrowTestQuotaFull = true; });
    // Stored (`ok`), or, when a write-back of the game's own has just failed,
    // answered as kept until writing works again: either way the game keeps it.
    const firstSet = await fq.cmd('prefs set webtest_quota int 5');
    check(firstSet === 'ok\n' || firstSet.includes('the value is kept and saved when writing works again'),
      'a value set as the quota runs out is stored or answered as kept', firstSet.trim());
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

}

async function main() {
  const requests = path.join(shots, 'requests.log');
  fs.rmSync(requests, { force: true });
  const { server, url } = await serve(site, requests);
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
    if (!speedOnly) await playChecks(browser, url, requests, figures);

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
  if (!speedOnly) console.log(`  first frame, 1st visit ${(figures.firstVisitFrame / 1000).toFixed(2)} s after navigation`);
  if (!speedOnly) console.log(`  first menu frame       ${(figures.startToMenu / 1000).toFixed(2)} s after navigation (a later visit; the splash waits 1 s)   goal <= 3 s`);
  console.log(`  level ${BUSIEST_LEVEL} at 1280 x 720, the farmer's view, frames counted over 4 s, not held to the display;` +
    ` load average ${os.loadavg()[0].toFixed(1)}`);
  for (const sp of figures.speed.filter(Boolean)) {
    for (const [i, name] of ['day', 'night'].entries()) {
      const web = sp[name];
      let line = `  level ${BUSIEST_LEVEL} ${name.padEnd(5)}      ${web.toFixed(1)} fps in headless Chromium, ${sp.rasteriser}`;
      if (nativeFps) {
        const nat = Number(nativeFps[i]);
        line += `; native ${nat.toFixed(1)} fps under Xvfb (llvmpipe): ${(web / nat).toFixed(2)} x   goal >= 0.6 x`;
      }
      console.log(line);
      line = `  level ${BUSIEST_LEVEL} ${name.padEnd(5)}      processor time a frame ${sp.cpu[name].toFixed(1)} ms (the whole browser)`;
      if (nativeCpu) {
        const nat = Number(nativeCpu[i]);
        line += `; native ${nat.toFixed(1)} ms: ${(nat / sp.cpu[name]).toFixed(2)} x`;
      }
      console.log(line);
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
