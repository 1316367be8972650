# tarvelo.wasm.js: the WebAssembly as base64 in a script, for the page opened as a file, where a
# browser fetches no file but a script. cmake -DWASM=... -DSCRIPT=... -P wasm_as_script.cmake
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE encoded COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${SCRIPT} "var tarveloWasmBase64 = '${encoded}';\n")
