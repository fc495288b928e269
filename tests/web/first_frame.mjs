// How soon the browser build draws its first frame: loads the page RUNS times, each as a first
// visit (a fresh profile, no cached build), in Debian's chromium with the browser test's phone
// profile, and prints each "WEB FIRST FRAME" figure and where its time went (the page's "WEB START
// TIMES": downloads done, code compiled, save read, runtime ready, game started, first frame
// drawn), then their min and median. A busy machine slows every step, so compare figures taken
// side by side. The profile is made in $STACKRUN_PROFILE_DIR (default: the temp directory): the
// browser's storage sets up its database there on a first visit, as fast as that disk syncs.
// $STACKRUN_DPR sets the phone's pixel ratio (default 3): software GL's first draw grows with it.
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
const steps = [];  // each run's "WEB START TIMES"
try {
  for (let i = 0; i < runs; i++) {
    const profile = mkdtempSync(join(process.env.STACKRUN_PROFILE_DIR || tmpdir(), "stackrun-first-frame-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: "/usr/bin/chromium", headless: true, args,
      viewport: { width: 390, height: 844 }, deviceScaleFactor: Number(process.env.STACKRUN_DPR || 3),
      hasTouch: true, isMobile: true,
    });
    const page = context.pages()[0] || await context.newPage();
    let first = null, times = null;
    page.on("console", m => {
      const found = /WEB FIRST FRAME (\d+) ms/.exec(m.text());
      if (found) first = Number(found[1]);
      const split = /WEB START TIMES (.*)/.exec(m.text());
      if (split) times = split[1];
    });
    await page.goto(url);
    for (const end = Date.now() + 30000; (first === null || times === null) && Date.now() < end;)
      await new Promise(r => setTimeout(r, 20));
    console.log(`run ${i + 1}: ${first === null ? "no first frame in 30 s" : first + " ms"}${times ? " (" + times + ")" : ""}`);
    if (first !== null) figures.push(first);
    if (times) steps.push(times);
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  server.kill();
}
figures.sort((a, b) => a - b);
if (figures.length)
  console.log(`first frame: min ${figures[0]} ms, median ${figures[Math.floor(figures.length / 2)]} ms over ${figures.length} runs`);
// The median of each step over the runs.
if (steps.length) {
  const named = {};
  for (const line of steps)
    for (const [, name, ms] of line.matchAll(/([a-z ]+?) (\d+) ms/g)) (named[name.trim()] ||= []).push(Number(ms));
  const median = v => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
  console.log("start, median ms after navigation: " + Object.entries(named).map(([n, v]) => `${n} ${median(v)}`).join(", "));
}
process.exit(figures.length === runs ? 0 : 1);
