// Runs inside stackrun.js, once the script has loaded and before the game's code is ready: the
// two slow steps of a start that need no code of the game begin here, while the code compiles.
// (The runtime would otherwise wait for the compiled code before starting either.)
Module.preInit = [].concat(Module.preInit || [], function startEarly() {
  // The content package (the files named with --preload-file) goes into the file system as soon
  // as it has arrived: its unpacking waits in the list of steps before main, run here instead.
  var early = [].concat(Module.preRun || []);
  Module.preRun = [];
  early.forEach(function (step) { step(); });

  // The save directory is the browser's storage (IndexedDB), read before the game starts so it
  // never begins from defaults while a save exists. A failed read is remembered: the game then
  // keeps its progress for this visit only and never writes over the stored save.
  var dir = Module.stackrunSaveDir = "/persistent";
  Module.stackrunStorageError = null;
  try {
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    Module.stackrunStorageError = String(e);
    return;
  }
  Module.addRunDependency("stackrun-storage");
  FS.syncfs(true, function (err) {
    if (err) Module.stackrunStorageError = String(err);
    Module.removeRunDependency("stackrun-storage");
  });
});
