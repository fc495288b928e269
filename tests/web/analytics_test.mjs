// The browser build's analytics through an offline stretch: the page starts online and pointed at
// a collector on loopback, goes offline (the network emulated away), the bot plays a level, and
// once the page is back online the collector holds that level's events, each once. Then a page
// whose fetch never answers is hidden, and its events go by beacon.
//
// Usage: node analytics_test.mjs SITE_DIR OUT_DIR   (serves SITE_DIR and runs a collector itself,
// both on free loopback ports; the console log goes to OUT_DIR)
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const site = process.argv[2];
const outDir = process.argv[3] || tmpdir();
const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const python = "/usr/bin/python3";
const log = [];
let failures = 0;
mkdirSync(outDir, { recursive: true });

const began = Date.now();
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what} [${((Date.now() - began) / 1000).toFixed(1)} s]`);
  if (!ok) failures++;
  return ok;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));
async function waitFor(test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await test();
    if (v || Date.now() > end) return v;
    await sleep(200);
  }
}
const waitForLog = (pattern, timeoutMs, from = 0) =>
  waitFor(() => log.find((l, i) => i >= from && pattern.test(l)), timeoutMs);

// A process that prints its address on its first line.
function start(cmd, args, pattern) {
  const p = spawn(cmd, args, { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    p.stdout.on("data", d => {
      out += d;
      const m = pattern.exec(out);
      if (m) resolve({ p, url: m[1] });
    });
    p.on("exit", code => reject(new Error(`${cmd} ended (${code}): ${out}`)));
  });
}
const stop = ({ p }) => new Promise(r => { if (p.exitCode !== null) return r(); p.once("exit", r); p.kill(); });

const dir = mkdtempSync(join(tmpdir(), "stackrun-web-analytics-"));
const db = join(dir, "events.sqlite");
// The collector's rows, straight from its database.
function stored() {
  const q = "import sqlite3,sys,json;c=sqlite3.connect(sys.argv[1]);" +
            "print(json.dumps(c.execute('SELECT install, seq, event, line FROM events ORDER BY seq').fetchall()))";
  const r = spawnSync(python, ["-c", q, db], { encoding: "utf8" });
  return r.status === 0 ? JSON.parse(r.stdout) : [];
}

const collector = await start(python, [join(root, "tools/collector.py"), "--port", "0", "--db", db], /listening on (http:\S+)/);
const server = await start("python3", [join(root, "tools/web-serve.py"), site, "0"], /serving (http:\S+)/);
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const profile = mkdtempSync(join(tmpdir(), "stackrun-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium", headless: true, args,
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
});
try {
  const page = context.pages()[0] || await context.newPage();
  page.on("console", m => log.push(m.text()));
  page.on("pageerror", e => log.push("PAGE ERROR " + e.message));
  // A first visit keeps the game for offline play (and makes the install's id); nothing is
  // played, so nothing is sent.
  const address = `analytics-url=${encodeURIComponent(collector.url)}`;
  await page.goto(`${server.url}?${address}`);
  check(await waitForLog(/WEB STARTED/, 90000), "the page starts the game");
  check(await waitForLog(/ANALYTICS SENT TO/, 1000), "the game sends to the collector named on the address");
  await page.evaluate(() => navigator.serviceWorker.ready);
  const install = await waitFor(() => page.evaluate(() => {
    try { return FS.readFile("/persistent/analytics-queue/install", { encoding: "utf8" }).trim(); } catch (e) { return ""; }
  }), 10000);
  check(/^[0-9a-f]{32}$/.test(install), `the install has a random id (${install})`);

  // Offline, the bot plays a level from the kept game.
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const played = log.length;
  await page.goto(`${server.url}?level=straight&bot&${address}`).catch(e => log.push("PAGE ERROR " + e.message));
  check(await waitForLog(/WEB STARTED/, 90000, played), "offline, the game starts again");
  check(await waitForLog(/HERO SET STATE move/, 30000, played), "the bot starts the level");
  check(await waitForLog(/LEVEL FINISH/, 240000, played), "the bot plays the level to its end, offline");
  await page.waitForTimeout(1000);  // the level's finish is flushed, and cannot go
  check(log.slice(played).some(l => /ERR_INTERNET_DISCONNECTED/.test(l)) && stored().length === 0,
        "the game tried to send offline, and nothing reached the collector");

  await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const want = ["level_start", "progression_start", "level_finish", "progression_complete"];
  const arrived = await waitFor(() => {
    const names = stored().filter(r => r[0] === install).map(r => r[2]);
    return want.every(w => names.includes(w)) && names;
  }, 60000);
  check(arrived, `back online, the collector holds the level's events (${arrived || stored().map(r => r[2])})`);
  const rows = stored();
  const seqs = rows.map(r => r[1]);
  check(seqs.every((s, i) => s === i + 1) && rows.every(r => JSON.parse(r[3]).install === install),
        `each event once, numbered from 1 without a gap (${seqs})`);
  const finish = rows.find(r => r[2] === "level_finish");
  check(finish && JSON.parse(finish[3]).params.win === true, "the level's finish says it was won");

  // A page that is hidden hands what waits to sendBeacon: here fetch never answers, so only the
  // beacon can bring the next level's start to the collector.
  await page.addInitScript(() => {
    if (location.hash !== "#no-fetch") return;
    const real = window.fetch;  // the game's own files still come by fetch
    window.fetch = (what, how) => how && how.method === "POST" ? new Promise(() => {}) : real(what, how);
  });
  const again = log.length;
  await page.goto(`${server.url}?bot&level=straight&${address}#no-fetch`);
  // The old page's bot may start its next level before it goes, and send its start: only lines
  // after the new page's start line are the new visit's, and only rows stored a moment after it
  // (what the old page sent has landed by then) are the new page's.
  const started = await waitForLog(/STACKRUN WINDOW/, 60000, again);
  const from = started ? log.indexOf(started, again) : log.length;
  await page.waitForTimeout(1000);
  const before = stored().length;
  check(await waitForLog(/HERO SET STATE move/, 60000, from), "a new visit starts the next level");
  await page.waitForTimeout(500);
  check(stored().length === before, "with fetch never answering, nothing new arrives");
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  const beaconed = await waitFor(() => stored().length > before && stored(), 10000);
  check(beaconed && beaconed.slice(before).some(r => r[2] === "level_start"),
        `hidden, the page sends the level's start by beacon (${beaconed ? beaconed.slice(before).map(r => r[1] + " " + r[2]) : "nothing"})`);
} catch (e) {
  check(false, "the analytics browser test ran: " + e.message);
} finally {
  writeFileSync(join(outDir, "web-analytics-console.log"), log.join("\n") + "\n");
  await context.close();
  await stop(server);
  await stop(collector);
  rmSync(profile, { recursive: true, force: true });
  rmSync(dir, { recursive: true, force: true });
}
console.log(failures ? `web analytics test: ${failures} checks failed` : "web analytics test: passed");
process.exit(failures ? 1 : 0);
