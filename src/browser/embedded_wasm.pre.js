// Instantiates the WebAssembly embedded in this script straight from its bytes. The default
// loader first tries fetch() on the data: address, which the page's connect-src 'none' refuses.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports)
    .then(function (output) { receiveInstance(output.instance); })
    .catch(abort);
  return {};
};
