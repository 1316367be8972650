// Each run instantiates the WebAssembly that the page compiled once (tarveloWasmModule, from
// compiled_wasm.js at the top of tarvelo.js).
Module['instantiateWasm'] = function (imports, receiveInstance) {
  tarveloWasmModule()
    .then(function (module) { return WebAssembly.instantiate(module, imports); })
    .then(function (instance) { receiveInstance(instance); })
    .catch(abort);
  return {};
};
