// Runs inside stackrun.js, once the script has loaded and before the game's code is ready: the
// two slow steps of a start that need no code of the game begin here, while the code compiles.
// (The runtime would otherwise wait for the compiled code before starting either.)
Module.preInit = [].concat(Module.preInit || [], function startEarly() {
  // Each file of the package becomes a view of the downloaded package in the memory file system,
  // as the runtime's own way makes it, without that way's path lookups and opening, writing and
  // closing per file: two hundred files of that, in code the browser runs for the first time, were
  // a good part of the start. Anything else takes the runtime's way.
  var createDataFile = Module["FS_createDataFile"];
  var folders = {};
  Module["FS_createDataFile"] = function (parent, name, data, canRead, canWrite, canOwn) {
    var cut = typeof name === "string" ? name.lastIndexOf("/") : -1;
    if (parent !== null || cut < 0 || !canOwn || !data || !data.subarray || data.buffer === HEAP8.buffer)
      return createDataFile.apply(null, arguments);
    var path = name.slice(0, cut) || "/";
    var folder = folders[path] || (folders[path] = FS.lookupPath(path).node);
    var node = folder.node_ops.mknod(folder, name.slice(cut + 1), 32768 | FS.getMode(canRead, canWrite), 0);
    node.contents = data;
    node.usedBytes = data.length;
    node.timestamp = Date.now();
    return node;
  };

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
    if (Module.stackrunMark) Module.stackrunMark("storage");
    if (err) Module.stackrunStorageError = String(err);
    Module.removeRunDependency("stackrun-storage");
  });
});
