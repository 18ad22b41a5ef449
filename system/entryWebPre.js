// Runs before the engine's module in the page (emcc --pre-js). The browser's GL 1.x emulation
// throws for parameters it lacks ("glLightfv: TODO: 4612") and ends the page for entry points it
// lacks altogether ("missing function: glAccum"). Such GL and GLU imports are wrapped here before
// the engine is instantiated: the call is ignored and answers 0, with one warning line per entry
// point and reason, so that the demo goes on. Imports that neither throw nor are missing are left
// as they are (immediate mode stays a direct call).
Module.instantiateWasm = function (info, receiveInstance) {
  var warned = {};
  // Logs one line per text, once.
  function warnOnceAbout(text) {
    if (!warned[text]) {
      warned[text] = true;
      err("WARNING: " + text);
    }
  }
  var imports = info.a;
  Object.keys(imports).forEach(function (key) {
    var call = imports[key];
    var name = typeof call == "function" ? call.name.replace(/^_(emscripten_)?/, "") : "";
    if (!/^glu?[A-Z]/.test(name)) {
      return;
    }
    var source = Function.prototype.toString.call(call);
    if (source.indexOf("missing function") >= 0) {
      imports[key] = function () {
        warnOnceAbout(name + " is not available in the browser: ignored");
        return 0;
      };
    } else if (source.indexOf("TODO") >= 0) {
      imports[key] = function () {
        try {
          return call.apply(null, arguments);
        } catch (error) {
          if (typeof error != "string") {
            throw error;
          }
          warnOnceAbout(name + " cannot do this in the browser (" + error + "): ignored");
          return 0;
        }
      };
    }
  });
  fetch(wasmBinaryFile, {credentials: "same-origin"})
    .then(function (response) { return response.arrayBuffer(); })
    .then(function (bytes) { return WebAssembly.instantiate(bytes, info); })
    .then(function (result) { receiveInstance(result.instance, result.module); },
          function (reason) { err("The engine cannot start in this browser: " + reason); });
  return {};
};
