// Plays the browser build in Debian's chromium with real touch events: the page starts, a tap
// starts the level, a drag steers the hero, the canvas shows something, and a level won (by the
// game's bot) and saved before a reload is the level played after it. Usage: node web_test.mjs http://127.0.0.1:PORT/
import { chromium } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const url = process.argv[2];
const shotDir = process.argv[3] || tmpdir();
const phone = { width: 390, height: 844 };  // CSS pixels of a common phone, at 3x
const log = [];
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures++;
  return ok;
}

async function waitForLog(pattern, timeoutMs, from = 0) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const i = log.findIndex((line, n) => n >= from && pattern.test(line));
    if (i >= 0) return log[i];
    if (Date.now() > end) return null;
    await new Promise(r => setTimeout(r, 50));
  }
}

const heroX = line => Number(/ x=(-?[\d.]+)/.exec(line)[1]);
const lastWatch = () => [...log].reverse().find(l => l.includes("WATCH hero "));

// A finger down, moved in steps, and up again: touch events as a phone sends them.
async function drag(cdp, from, to, steps = 12) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: from.x, y: from.y }] });
  for (let i = 1; i <= steps; i++) {
    const x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y }] });
    await new Promise(r => setTimeout(r, 40));
  }
  await new Promise(r => setTimeout(r, 300));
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

const profile = mkdtempSync(join(tmpdir(), "stackrun-chromium-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium", headless: true, args,
  viewport: phone, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
});
try {
  const page = context.pages()[0] || await context.newPage();
  page.on("console", m => log.push(m.text()));
  page.on("pageerror", e => log.push("PAGE ERROR " + e.message));
  await page.goto(url);

  check(await waitForLog(/WEB STARTED/, 90000), "the page starts the game");
  check(await waitForLog(/STORAGE SYNCED/, 20000), "the save file is written to the browser's storage");
  await page.waitForTimeout(1500);  // the start page grows in
  const size = await page.evaluate(() => [canvas.width, canvas.height, devicePixelRatio]);
  check(size[0] === phone.width * 3 && size[1] === phone.height * 3,
        `the canvas has the screen's pixels (${size[0]}x${size[1]} at ratio ${size[2]})`);
  check(await canvasColours(page) > 20, "the start page is drawn (the canvas is not blank)");
  await page.screenshot({ path: join(shotDir, "web-start.png") });

  // The start page's button covers the screen: a tap anywhere starts.
  const started = log.length;
  await page.touchscreen.tap(phone.width * 0.5, phone.height * 0.7);
  check(await waitForLog(/HERO SET STATE move/, 5000, started), "a tap starts the run (the hero enters move)");

  await page.evaluate(() => Module.ccall("stackrun_watch", null, ["string"], ["hero"]));
  await page.waitForTimeout(800);
  const before = lastWatch();
  const cdp = await context.newCDPSession(page);
  await drag(cdp, { x: phone.width * 0.5, y: phone.height * 0.7 }, { x: phone.width * 0.9, y: phone.height * 0.7 });
  await page.waitForTimeout(500);
  const after = lastWatch();
  if (check(before && after, "the hero's position is in the log")) {
    check(Math.abs(heroX(after) - heroX(before)) > 0.3, `a drag steers the hero (x ${heroX(before)} -> ${heroX(after)})`);
  }
  check(await canvasColours(page) > 20, "the run is drawn");
  await page.screenshot({ path: join(shotDir, "web-run.png") });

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
  let synced = await waitForLog(/WEB STORAGE SYNCED/, 20000, savedAt);
  for (let i = 0; synced && i < 100 && await page.evaluate(() => Module.stackrunSyncing || Module.stackrunSyncAgain); i++)
    await page.waitForTimeout(100);
  check(synced, "the save reaches the browser's storage");
  const reloaded = log.length;
  await page.goto(url);
  check(await waitForLog(/WEB STORAGE FOUND myData\.json [1-9]\d* bytes/, 60000, reloaded),
        "after a reload the save is there before the game starts");
  check(await waitForLog(/WEB STARTED/, 60000, reloaded), "the game starts again after the reload");
  await page.waitForTimeout(500);
  const scene = JSON.parse(await page.evaluate(() => Module.ccall("stackrun_dump_scene", "string")));
  const labels = [];
  const walk = o => {
    for (const c of o.components) if (c.type === "TextLabel" && /^LEVEL \d+$/.test(c.text)) labels.push(c.text);
    o.children.forEach(walk);
  };
  scene.objects.forEach(walk);
  check(labels.includes("LEVEL 2"), `the saved level is played after the reload (${labels.join(", ") || "no level label"})`);
  const errors = log.filter(l => /^E |PAGE ERROR/.test(l));
  check(errors.length === 0, `no errors in the log${errors.length ? ": " + errors.slice(0, 3).join(" | ") : ""}`);
} finally {
  writeFileSync(join(shotDir, "web-console.log"), log.join("\n") + "\n");
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(failures ? `web test: ${failures} checks failed` : "web test: passed");
process.exit(failures ? 1 : 0);
