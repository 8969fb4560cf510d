// The first script of the page: it starts fetching and compiling the game's
// module (vormlin.wasm) at once, while the rest of the page still loads, so
// that the game starts, and shows its first picture, as early as it can. A
// browser may keep the compiled code of a module compiled this way beside its
// cached copy of the file once it has optimised enough of it, so that a later
// visit compiles less (the Chromium of the bench keeps none after a few
// seconds on the menu). `window.vormlinBoot.instantiate` is the module's hook
// for its instance; it falls back on a plain download and compile when the
// early start failed (a host that sends the module as some other type).
'use strict';

window.vormlinBoot = (() => {
  const FILE = 'vormlin.wasm';
  const fetched = () => fetch(FILE, { credentials: 'same-origin' });
  const compiled = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetched())
    : fetched().then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  compiled.catch(() => {});

  // Emscripten's instantiateWasm: gives the instance to `receive` once made.
  function instantiate(imports, receive) {
    compiled
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch(() => fetched()
        .then((response) => response.arrayBuffer())
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then(({ instance, module }) => receive(instance, module)));
    return {};
  }

  return { instantiate };
})();
