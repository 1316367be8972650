// The program's WebAssembly, compiled once for every run of the page and begun as soon as this
// script runs. Served over http it is compiled while tarvelo.wasm streams in (by its bytes too
// where a server sends it as another type than application/wasm); opened as a file, where a
// browser fetches no other file, it comes as base64 in the script tarvelo.wasm.js.
var tarveloWasmModule = (function () {
  var compiled = null;
  function fromFile() {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = 'tarvelo.wasm.js';
      script.onload = function () {
        var bytes = Uint8Array.from(atob(tarveloWasmBase64), function (c) { return c.charCodeAt(0); });
        resolve(WebAssembly.compile(bytes));
      };
      script.onerror = reject;
      document.head.appendChild(script);
    });
  }
  function fromServer() {
    return fetch('tarvelo.wasm').then(function (response) {
      return WebAssembly.compileStreaming(response.clone()).catch(function () {
        return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
      });
    });
  }
  return function () {
    if (!compiled) {
      compiled = location.protocol === 'file:' ? fromFile() : fromServer();
      compiled.catch(function () {});  // each run that needs it handles its failure
    }
    return compiled;
  };
})();
if (typeof WebAssembly === 'object') tarveloWasmModule();
