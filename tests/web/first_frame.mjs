// How soon the browser build draws its first frame: loads the page RUNS times, each as a first
// visit (a fresh profile, no cached build), in Debian's chromium with the browser test's phone
// profile, and prints each "WEB FIRST FRAME" figure and their min and median. A busy machine
// slows every step, so compare figures taken side by side.
//
// Usage: node tests/web/first_frame.mjs SITE_DIR [RUNS]   (after tools/web-build.sh; SITE_DIR is
// build/web/site)
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const site = process.argv[2];
const runs = Number(process.argv[3] || 5);
const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const server = spawn("python3", [join(root, "tools/web-serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve, reject) => {
  let out = "";
  server.stdout.on("data", d => {
    out += d;
    const m = /serving (http:\S+)/.exec(out);
    if (m) resolve(m[1]);
  });
  server.on("exit", code => reject(new Error(`the server ended (${code}): ${out}`)));
});
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const figures = [];
try {
  for (let i = 0; i < runs; i++) {
    const profile = mkdtempSync(join(tmpdir(), "stackrun-first-frame-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: "/usr/bin/chromium", headless: true, args,
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
    });
    const page = context.pages()[0] || await context.newPage();
    let first = null;
    page.on("console", m => {
      const found = /WEB FIRST FRAME (\d+) ms/.exec(m.text());
      if (found) first = Number(found[1]);
    });
    await page.goto(url);
    for (const end = Date.now() + 30000; first === null && Date.now() < end;) await new Promise(r => setTimeout(r, 20));
    console.log(`run ${i + 1}: ${first === null ? "no first frame in 30 s" : first + " ms"}`);
    if (first !== null) figures.push(first);
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  server.kill();
}
figures.sort((a, b) => a - b);
if (figures.length)
  console.log(`first frame: min ${figures[0]} ms, median ${figures[Math.floor(figures.length / 2)]} ms over ${figures.length} runs`);
process.exit(figures.length === runs ? 0 : 1);
