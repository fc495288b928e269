// Plays the browser build in Debian's chromium with real touch events, as a phone would: the
// served files come compressed with the right cache headers, the page starts the game (and says
// how long its first frame took), the glyphs baked ahead come after the first frame as a file of
// their own and take over the start page's text with nothing changed on screen (one warning and
// text baked in the page when the file is missing or damaged), a tap starts the level, a drag steers the hero, the canvas is
// drawn at no more than twice its CSS size, the manifest is valid and the service worker active,
// the loop pauses while the page is hidden, a level won (by the game's bot) and saved is the level
// played after a reload, with the network gone the game still starts and plays, and a new build
// replaces the cached one. Landscape and desktop windows letterbox the game; a phone held sideways
// asks to be turned upright.
//
// Usage: node web_test.mjs SITE_DIR OUT_DIR   (serves SITE_DIR itself on a free loopback port;
// pictures and the console log go to OUT_DIR)
import { spawn } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const site = process.argv[2];
const outDir = process.argv[3] || tmpdir();
const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const phone = { width: 390, height: 844 };  // CSS pixels of a common phone, at 3x
const log = [];
let failures = 0;
mkdirSync(outDir, { recursive: true });

function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures++;
  return ok;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function waitFor(lines, pattern, timeoutMs, from = 0) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const i = lines.findIndex((line, n) => n >= from && pattern.test(line));
    if (i >= 0) return lines[i];
    if (Date.now() > end) return null;
    await sleep(50);
  }
}
const waitForLog = (pattern, timeoutMs, from = 0) => waitFor(log, pattern, timeoutMs, from);

// ---- the server, which the test stops to take the network away --------------------------------
function serve(dir, port) {
  const server = spawn("python3", [join(root, "tools/web-serve.py"), dir, String(port)], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", d => {
      out += d;
      const m = /serving (http:\S+)/.exec(out);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", code => reject(new Error(`the server ended (${code}): ${out}`)));
  });
}
const stop = server => new Promise(r => { server.once("exit", r); server.kill(); });

// A raw request, so that paths reach the server exactly as written.
function get(url, path, headers = {}) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    const req = http.request({ hostname, port, path, headers }, res => {
      const chunks = [];
      res.on("data", c => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", reject);
    req.end();
  });
}

async function checkServing(url) {
  const worker = await get(url, "/sw.js");
  const files = JSON.parse(/const FILES = (\[.*\]);/.exec(worker.body.toString())[1]);
  const page = (await get(url, "/")).body.toString();
  const hashed = [...page.matchAll(/"(stackrun\.[0-9a-f]{12}\.(?:js|wasm|data))"/g)].map(m => m[1]);
  check(new Set(hashed).size === 3, `the page names the build's hashed files (${[...new Set(hashed)].join(", ")})`);
  const glyphFile = (/stackrunGlyphFile = "(glyphs\.[0-9a-f]{12}\.atlas)"/.exec(page) || [])[1];
  check(glyphFile && files.includes(glyphFile), `the page names the glyph file, and the service worker keeps it (${glyphFile})`);
  // What a first visit downloads before its first frame is held to the budget: every file but the
  // glyph file, which the game asks for once that frame is drawn.
  let raw = 0, brotli = 0, glyphRaw = 0, glyphBrotli = 0;
  const plain = [];
  for (const file of ["sw.js", ...files]) {
    const path = "/" + file.replace(/^\.\//, "");
    const br = await get(url, path, { "Accept-Encoding": "gzip, deflate, br" });
    const none = await get(url, path);
    if (file === glyphFile) {
      glyphRaw = none.body.length;
      glyphBrotli = br.body.length;
    } else {
      raw += none.body.length;
      brotli += br.body.length;
    }
    if (br.status !== 200 || none.status !== 200) check(false, `${path} is served (${br.status})`);
    if (br.headers["content-encoding"] !== "br" && !/\.(png|ico)$/.test(path)) plain.push(path);
    const longCache = /immutable/.test(br.headers["cache-control"] || "");
    if (longCache !== /\.[0-9a-f]{12}\./.test(path)) check(false, `${path} cache: ${br.headers["cache-control"]}`);
  }
  check(plain.length === 0, `the served files come brotli-compressed${plain.length ? " (not: " + plain.join(", ") + ")" : ""}`);
  const gz = await get(url, "/" + hashed[0], { "Accept-Encoding": "gzip" });
  check(gz.headers["content-encoding"] === "gzip", "a browser without brotli gets gzip");
  check(/immutable/.test(gz.headers["cache-control"]) && /no-cache/.test((await get(url, "/")).headers["cache-control"]),
        "hashed files are cached for long, the page is revalidated");
  const etag = (await get(url, "/")).headers.etag;
  check((await get(url, "/", { "If-None-Match": etag })).status === 304, "an unchanged page is answered 304");
  check((await get(url, "/favicon.ico")).status === 200, "there is a favicon");
  const outside = ["/../web-test.sh", "/%2e%2e/%2e%2e/README.md", "/icons/../../build.ninja", "/..%2f..%2fCMakeCache.txt",
                   "//etc/passwd", "/%00index.html", "/.hidden"];
  const leaked = [];
  for (const path of outside) if ((await get(url, path)).status !== 404) leaked.push(path);
  check(leaked.length === 0, `nothing outside the served folder is served${leaked.length ? " (" + leaked.join(", ") + ")" : ""}`);
  const kb = n => (n / 1000).toFixed(0);
  console.log(`web test: a first visit downloads ${kb(raw)} KB, ${kb(brotli)} KB brotli before its first frame, ` +
              `then the glyph file ${kb(glyphRaw)} KB, ${kb(glyphBrotli)} KB brotli`);
  check(brotli < 1_000_000, `the download before the first frame is under 1 MB brotli (${kb(brotli)} KB)`);
  return glyphFile;
}

// ---- the page -----------------------------------------------------------------------------------
const heroX = line => Number(/ x=(-?[\d.]+)/.exec(line)[1]);
const lastWatch = () => [...log].reverse().find(l => l.includes("WATCH hero "));

// A finger down, moved in steps, and up again: touch events as a phone sends them.
async function drag(cdp, from, to, steps = 12) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: from.x, y: from.y }] });
  for (let i = 1; i <= steps; i++) {
    const x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y }] });
    await sleep(40);
  }
  await sleep(300);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// How many distinct colours a screenshot of the canvas has (a blank canvas has one).
async function canvasColours(page) {
  const png = await page.locator("#canvas").screenshot();
  const dataUrl = "data:image/png;base64," + png.toString("base64");
  return page.evaluate(async src => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = 64; c.height = 112;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0, c.width, c.height);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
    return seen.size;
  }, dataUrl);
}

// The share of pixels that differ by more than a quarter of the range between two screenshots.
const pixelsChanged = (page, a, b) => page.evaluate(async ([a, b]) => {
  const pixels = async png => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width; c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return g.getImageData(0, 0, c.width, c.height).data;
  };
  const x = await pixels(a), y = await pixels(b);
  if (x.length !== y.length) return 1;
  let changed = 0;
  for (let i = 0; i < x.length; i += 4)
    if (Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2])) > 64) changed++;
  return changed / (x.length / 4);
}, [a.toString("base64"), b.toString("base64")]);
const bakedForText = page => page.evaluate(() => Module._stackrun_glyphs_baked_for_text());

// The service worker registration's workers, for a failure's message.
const workerStates = page => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  const state = w => w ? w.state : "none";
  return r ? `installing ${state(r.installing)}, waiting ${state(r.waiting)}, active ${state(r.active)}` : "no worker";
});

const levelLabels = async page => {
  const scene = JSON.parse(await page.evaluate(() => Module.ccall("stackrun_dump_scene", "string")));
  const labels = [];
  const walk = o => {
    for (const c of o.components) if (c.type === "TextLabel" && /^LEVEL \d+$/.test(c.text)) labels.push(c.text);
    o.children.forEach(walk);
  };
  scene.objects.forEach(walk);
  return labels;
};

const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const profile = mkdtempSync(join(tmpdir(), "stackrun-chromium-"));
const nextSite = mkdtempSync(join(tmpdir(), "stackrun-next-"));
let served = await serve(site, 0);
const url = served.url;
console.log(`web test: serving ${site} on ${url}`);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium", headless: true, args,
  viewport: phone, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
});
try {
  const glyphFile = await checkServing(url);

  const page = context.pages()[0] || await context.newPage();
  page.on("console", m => log.push(m.text()));
  page.on("pageerror", e => log.push("PAGE ERROR " + e.message));
  // Notes each request for full screen, which a headless browser may or may not grant.
  await page.addInitScript(() => {
    const ask = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (...a) {
      console.log("TEST FULLSCREEN ASKED");
      return ask.apply(this, a);
    };
  });
  // The glyph file is held back until the start page has drawn its text from glyphs baked in the
  // page, so that text is seen before the file comes and after.
  let releaseGlyphs;
  const glyphsHeld = new Promise(r => { releaseGlyphs = r; });
  const glyphRoute = /\/glyphs\.[0-9a-f]{12}\.atlas$/;
  await page.route(glyphRoute, async route => { await glyphsHeld; await route.continue(); });
  const firstVisit = Date.now();
  await page.goto(url);

  check(await waitForLog(/WEB STARTED/, 90000), "the page starts the game");
  const first = await waitForLog(/WEB FIRST FRAME/, 30000);
  console.log(`web test: first frame ${first ? /(\d+) ms/.exec(first)[1] + " ms after navigation" : "never drawn"} (software GL, fresh profile)`);
  const times = await waitForLog(/WEB START TIMES/, 5000);
  if (times) console.log("web test: where the start went: " + /WEB START TIMES (.*)/.exec(times)[1]);
  check(await waitForLog(/STORAGE SYNCED/, 20000), "the save file is written to the browser's storage");
  await page.waitForTimeout(1500);  // the start page grows in
  const size = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight, devicePixelRatio]);
  check(size[2] === phone.width && size[3] === phone.height, `the game fills the phone's screen (${size[2]}x${size[3]} CSS pixels)`);
  check(size[0] <= 2 * size[2] && size[1] <= 2 * size[3] && size[0] >= size[2],
        `the canvas is at most twice its CSS size (${size[0]}x${size[1]} at ratio ${size[4]})`);
  check(await canvasColours(page) > 20, "the start page is drawn (the canvas is not blank)");

  // The glyph file: asked for after the first frame, and used for text from then on. The start
  // page's glyphs are all in it (the bake lays text out on this phone's canvas too), and it draws
  // the same from them as from those baked before.
  const bakedBefore = await bakedForText(page);
  check(bakedBefore > 0 && !log.some(l => l.includes("GFX GLYPH FILE")),
        `until the glyph file comes, the page bakes the start page's text from the font (${bakedBefore} glyphs)`);
  const textBefore = await page.locator("#canvas").screenshot();
  const arriving = log.length;
  releaseGlyphs();
  const loaded = await waitForLog(/GFX GLYPH FILE LOADED \d+ GLYPHS/, 15000, arriving);
  const asked = await page.evaluate(() => {
    const e = performance.getEntriesByType("resource").find(r => /\/glyphs\.[0-9a-f]{12}\.atlas$/.test(r.name));
    return e ? Math.round(e.startTime) : -1;
  });
  const firstMs = first ? Number(/(\d+) ms/.exec(first)[1]) : Infinity;
  check(loaded && asked >= firstMs, `after the first frame (${firstMs} ms) the page asks for ${glyphFile} (${asked} ms) ` +
        `and the game takes it (${loaded ? /GFX GLYPH FILE LOADED \d+ GLYPHS/.exec(loaded)[0] : "not loaded"})`);
  await page.unroute(glyphRoute);
  await page.waitForTimeout(700);
  const textAfter = await page.locator("#canvas").screenshot();
  const bakedAfter = await bakedForText(page);
  check(bakedAfter === bakedBefore, `the start page bakes nothing once the file has come (${bakedBefore} -> ${bakedAfter} glyphs)`);
  const changed = await pixelsChanged(page, textBefore, textAfter);
  check(changed < 0.0005, `its text draws the same from the file's glyphs as from those baked before (${
    (100 * changed).toFixed(3)} % of the pixels changed)`);
  await page.screenshot({ path: join(outDir, "web-start.png") });

  // Installable: the manifest as the browser reads it, and the service worker that keeps the game.
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send("Page.getAppManifest");
  const m = JSON.parse(manifest.data || "{}");
  check(manifest.errors.length === 0 && m.name && m.display === "standalone" && m.orientation === "portrait" &&
        m.theme_color && m.icons.some(i => i.sizes === "512x512") && m.icons.some(i => i.sizes === "192x192"),
        `the manifest is valid${manifest.errors.length ? ": " + manifest.errors.map(e => e.message).join("; ") : ""}`);
  const icons = await page.evaluate(async list => Promise.all(list.map(async i => {
    const img = new Image();
    img.src = i.src;
    await img.decode().catch(() => {});
    return `${img.naturalWidth}x${img.naturalHeight}` === i.sizes;
  })), m.icons || []);
  check(icons.length > 0 && icons.every(Boolean), "the manifest's icons load at their stated sizes");
  const installable = await cdp.send("Page.getInstallabilityErrors").catch(() => null);
  if (installable) check(installable.installabilityErrors.length === 0,
    `the browser finds the game installable${installable.installabilityErrors.map(e => " " + e.errorId).join("")}`);
  const worker = await page.evaluate(async () => {
    const r = await Promise.race([navigator.serviceWorker.ready, new Promise(res => setTimeout(res, 30000))]);
    for (let i = 0; r && r.active && r.active.state !== "activated" && i < 100; i++) await new Promise(res => setTimeout(res, 100));
    return { state: r && r.active && r.active.state, caches: await caches.keys() };
  });
  check(worker.state === "activated" && worker.caches.length === 1,
        `the service worker is active and has cached the build (${worker.state}, ${worker.caches.join(", ")})`);

  // The start page's button covers the screen: a tap anywhere starts.
  const started = log.length;
  await page.touchscreen.tap(phone.width * 0.5, phone.height * 0.7);
  check(await waitForLog(/HERO SET STATE move/, 5000, started), "a tap starts the run (the hero enters move)");
  check(await waitForLog(/TEST FULLSCREEN ASKED/, 2000, started), "the first tap asks for full screen");

  await page.evaluate(() => Module.ccall("stackrun_watch", null, ["string"], ["hero"]));
  await page.waitForTimeout(800);
  const before = lastWatch();
  await drag(cdp, { x: phone.width * 0.5, y: phone.height * 0.7 }, { x: phone.width * 0.9, y: phone.height * 0.7 });
  await page.waitForTimeout(500);
  const after = lastWatch();
  if (check(before && after, "the hero's position is in the log")) {
    check(Math.abs(heroX(after) - heroX(before)) > 0.3, `a drag steers the hero (x ${heroX(before)} -> ${heroX(after)})`);
  }
  check(await canvasColours(page) > 20, "the run is drawn");
  await page.screenshot({ path: join(outDir, "web-run.png") });

  // Hidden, the game stands still: no frames, so the hero does not move on.
  const hidden = log.length;
  const setHidden = h => page.evaluate(h => {
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, h);
  await setHidden(true);
  check(await waitForLog(/WEB PAUSED/, 2000, hidden), "a hidden page pauses the game");
  await page.waitForTimeout(300);
  const still = log.length;
  await page.waitForTimeout(1000);
  check(!log.slice(still).some(l => l.includes("WATCH hero")), "while hidden the hero does not move");
  await setHidden(false);
  check(await waitForLog(/WEB RESUMED/, 2000, hidden), "the game resumes when the page shows again");
  check(await waitForLog(/WATCH hero/, 3000, log.length), "and the hero runs on");

  // Sound: the start tap unlocked the page's audio, the run's first pickup (the dollar pile on
  // the right, after the drag) is heard, and the audio is suspended while the page is hidden.
  const audioState = async want => {
    let state = null;
    for (let i = 0; i < 30 && state !== want; i++) {
      state = await page.evaluate(() => Module.stackrunAudioContext && Module.stackrunAudioContext.state);
      if (state !== want) await page.waitForTimeout(100);
    }
    return state;
  };
  check(await audioState("running") === "running", "the start tap unlocks the page's audio (its audio context runs)");
  let pickups = 0;
  for (let i = 0; i < 200 && pickups === 0; i++) {
    pickups = await page.evaluate(() => Module.ccall("stackrun_sound_plays", "number", ["string"], ["sounds/pickup.ogg"]));
    if (pickups === 0) await page.waitForTimeout(100);
  }
  check(pickups > 0, `a pickup sound plays (${pickups})`);
  check(await page.evaluate(() => Module.stackrunAudioStereo && Module.stackrunAudioStereo()),
        "the page plays stereo (voices reach a two-channel output through panners)");
  await setHidden(true);
  check(await audioState("suspended") === "suspended", "a hidden page is quiet (its audio context is suspended)");
  await setHidden(false);
  check(await audioState("running") === "running", "and plays again when shown");

  // The browser keeps the save directory: the bot wins the level (the win page advances the
  // level counter and saves it), and after a reload the game reads the saved level.
  const botFrom = log.length;
  // The short straight level keeps this part quick on a slow software-rendering machine.
  await page.goto(url + "?level=straight&bot");
  check(await waitForLog(/WEB STARTED/, 60000, botFrom), "the game starts with the bot playing");
  await page.waitForTimeout(1500);
  await page.touchscreen.tap(phone.width * 0.5, phone.height * 0.5);
  const saved = await waitForLog(/SAVE VALUES/, 240000, botFrom);
  check(saved, "the bot wins the level and the game saves");
  const savedAt = saved ? log.indexOf(saved) : log.length;
  // A sync already running when the file was written is followed by another one.
  const synced = await waitForLog(/WEB STORAGE SYNCED/, 20000, savedAt);
  for (let i = 0; synced && i < 100 && await page.evaluate(() => Module.stackrunSyncing || Module.stackrunSyncAgain); i++)
    await page.waitForTimeout(100);
  check(synced, "the save reaches the browser's storage");

  // No network at all: the browser is offline and the server is gone.
  await stop(served.server);
  await context.setOffline(true);
  const offline = log.length;
  await page.goto(url).catch(e => log.push("PAGE ERROR " + e.message));
  check(await waitForLog(/WEB STORAGE FOUND myData\.json [1-9]\d* bytes/, 60000, offline),
        "offline, after a reload the save is there before the game starts");
  check(await waitForLog(/WEB STARTED/, 60000, offline), "offline, a reload starts the game");
  check(await waitForLog(/GFX GLYPH FILE LOADED/, 15000, offline), "offline, the glyph file comes from the worker's cache");
  await page.waitForTimeout(1000);
  const labels = await levelLabels(page);
  check(labels.includes("LEVEL 2"), `the saved level is played after the reload (${labels.join(", ") || "no level label"})`);
  const tapped = log.length;
  await page.touchscreen.tap(phone.width * 0.5, phone.height * 0.7);
  check(await waitForLog(/HERO SET STATE move/, 5000, tapped), "offline, a tap plays");
  await page.screenshot({ path: join(outDir, "web-offline.png") });
  // The browser reports a bad WebGL call in the console ("WebGL: INVALID_VALUE: ...").
  const errors = log.filter(l => /^E |PAGE ERROR|^WebGL: /.test(l));
  check(errors.length === 0, `no errors in the log, nor WebGL errors${errors.length ? ": " + errors.slice(0, 3).join(" | ") : ""}`);

  // A new build on the same address: the next visit replaces the cached one.
  cpSync(site, nextSite, { recursive: true });
  const oldBuild = /content="([0-9a-f]+)"/.exec(readFileSync(join(site, "index.html"), "utf8"))[1];
  for (const f of ["index.html", "sw.js"]) {
    const text = readFileSync(join(nextSite, f), "utf8").replaceAll(oldBuild, oldBuild + "n");
    writeFileSync(join(nextSite, f), text);
    rmSync(join(nextSite, f + ".br"));
    rmSync(join(nextSite, f + ".gz"));
  }
  served = await serve(nextSite, new URL(url).port);
  await context.setOffline(false);
  await page.goto(url);
  const build = await page.evaluate(() => document.querySelector('meta[name="stackrun-build"]').content);
  // Waited for by the clock, not by a count of polls (the game keeps the page busy). The headless
  // browser here can hold the game page's update check for up to about a minute before it asks the
  // server (a small page with the same worker is not held), so the new build may come that late.
  const visited = Date.now();
  const replaced = await page.evaluate(async want => {
    const end = Date.now() + 150000;
    while (Date.now() < end) {
      const keys = await caches.keys();
      if (keys.length === 1 && keys[0] === "stackrun-" + want) return keys;
      await new Promise(r => setTimeout(r, 100));
    }
    return caches.keys();
  }, oldBuild + "n");
  console.log(`web test: the new build took over ${((Date.now() - visited) / 1000).toFixed(1)} s after the visit, ${
    ((Date.now() - firstVisit) / 1000).toFixed(1)} s after the first one`);
  check(build === oldBuild + "n" && replaced.length === 1 && replaced[0] === "stackrun-" + oldBuild + "n",
        `the next visit after a new build runs it and replaces the cached one (${build}; ${replaced.join(", ")}; ${
          await workerStates(page)})`);
  // While a new build activates, the old worker may still be answering the page's requests after
  // its cache was dropped: answering must not make that cache anew. Shown here by dropping the
  // running worker's own cache and asking for a file through it.
  const remade = await page.evaluate(async () => {
    for (const key of await caches.keys()) await caches.delete(key);
    await fetch("favicon.ico");
    return caches.keys();
  });
  check(remade.length === 0, `a worker whose cache is gone does not make it anew (${remade.join(", ") || "none"})`);

  // Other screens: a desktop window and a phone held sideways.
  const shot = async (name, options, look, glyphs) => {
    const ctx = await browser.newContext({ serviceWorkers: "block", ...options });
    const p = await ctx.newPage();
    const lines = [];
    p.on("console", msg => lines.push(msg.text()));
    if (glyphs) await p.route(glyphRoute, glyphs);
    await p.goto(url);
    const ok = await waitFor(lines, /WEB STARTED/, 60000);
    await p.waitForTimeout(1200);
    await p.screenshot({ path: join(outDir, name) });
    const result = ok && await look(p, lines);
    await ctx.close();
    return result;
  };
  const desktop = await shot("web-desktop.png", { viewport: { width: 1280, height: 720 } }, p => p.evaluate(() => {
    const r = canvas.getBoundingClientRect();
    return { w: r.width, h: r.height, left: r.left, right: innerWidth - r.right, rotate: getComputedStyle(rotate).display };
  }));
  check(desktop && Math.abs(desktop.w - 405) < 2 && desktop.h === 720 && Math.abs(desktop.left - desktop.right) < 2 &&
        desktop.rotate === "none", `a desktop window shows the portrait game centred (${JSON.stringify(desktop)})`);
  const sideways = await shot("web-sideways.png", { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    async (p, lines) => ({ rotate: await p.evaluate(() => getComputedStyle(rotate).display), paused: !!await waitFor(lines, /WEB PAUSED/, 3000) }));
  check(sideways && sideways.rotate === "flex" && sideways.paused,
        `a phone held sideways asks to be turned upright, and the game waits (${JSON.stringify(sideways)})`);
  // A glyph file the server does not have, or one cut short on the way: one warning, and the text
  // is baked in the page as it shows.
  const withoutGlyphs = async (picture, what, answer) => {
    const seen = await shot(picture, { viewport: phone, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, async (p, lines) => {
      await waitFor(lines, /GFX GLYPH FILE/, 10000);
      return { warnings: lines.filter(l => /^W .*GFX GLYPH FILE fonts\/glyphs\.atlas NOT USED/.test(l)).length,
               loaded: lines.some(l => l.includes("GFX GLYPH FILE LOADED")), baked: await bakedForText(p),
               colours: await canvasColours(p) };
    }, answer);
    check(seen && seen.warnings === 1 && !seen.loaded && seen.baked > 0 && seen.colours > 20,
          `${what}: one warning, and the text is baked from the font (${JSON.stringify(seen)})`);
  };
  await withoutGlyphs("web-glyphs-missing.png", "a missing glyph file", route => route.fulfill({ status: 404, body: "" }));
  const glyphBytes = readFileSync(join(site, glyphFile));
  await withoutGlyphs("web-glyphs-damaged.png", "a damaged glyph file", route => route.fulfill({ status: 200, body: glyphBytes.subarray(0, glyphBytes.length >> 1) }));

  // The page's own cost of a frame on the heaviest level (the wasm's phases, not the GL driver's
  // work), unthrottled and with the CPU slowed four times as a phone's is, over 15 s of the bot's
  // play after the level's first seconds. A small page, so that software GL draws many frames.
  // Printed, not checked: a shared machine's figures vary.
  {
    const again = await serve(site, 0);
    const ctx = await browser.newContext({ viewport: { width: 270, height: 585 }, deviceScaleFactor: 1,
                                           hasTouch: true, isMobile: true, serviceWorkers: "block" });
    const p = await ctx.newPage();
    const lines = [];
    p.on("console", msg => lines.push(msg.text()));
    const throttle = await ctx.newCDPSession(p);
    for (const rate of [1, 4]) {
      await throttle.send("Emulation.setCPUThrottlingRate", { rate });
      const from = lines.length;
      await p.goto(again.url + "?level=grandTour&bot&profile");
      if (!await waitFor(lines, /WEB STARTED/, 60000, from)) break;
      await p.waitForTimeout(1500);
      await p.touchscreen.tap(135, 290);
      await p.waitForTimeout(3000);
      await p.evaluate(() => Module.ccall("stackrun_profile_restart", null));
      await p.waitForTimeout(15000);
      const report = await p.evaluate(() => Module.ccall("stackrun_profile", "string"));
      const rows = report.split("\n").filter(l => /^\s+(physics|update|late update|draw list|frame)\s/.test(l));
      const frames = (/PROFILE (\d+) frames/.exec(report) || [])[1];
      console.log(`web test: wasm frame cost, grandTour, CPU ${rate === 1 ? "unthrottled" : "throttled 4x"} ` +
                  `(${frames} frames, microseconds: p50 p99 max; the page's clock steps by 100)`);
      for (const r of rows) console.log("web test:   " + r.trim().replace(/\s+/g, " "));
    }
    await ctx.close();
    await stop(again.server);
  }
} finally {
  writeFileSync(join(outDir, "web-console.log"), log.join("\n") + "\n");
  await context.close();
  await browser.close();
  if (served.server.exitCode === null) await stop(served.server);
  rmSync(profile, { recursive: true, force: true });
  rmSync(nextSite, { recursive: true, force: true });
}
console.log(failures ? `web test: ${failures} checks failed` : "web test: passed");
process.exit(failures ? 1 : 0);
