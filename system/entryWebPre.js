// Runs before the engine's module in the page (emcc --pre-js). The browser's GL 1.x emulation
// throws for parameters it lacks ("glLightfv: TODO: 4612") and ends the page for entry points it
// lacks altogether ("missing function: glAccum"). Such GL and GLU imports are wrapped here before
// the engine is instantiated: the call is ignored and answers 0, with one warning line per entry
// point and reason, so that the demo goes on. State queries and parameters WebGL lacks are answered
// or translated (GL_QUERY_ANSWERS, GL_CALL_WRAPPERS). Other imports are left as they are.
// State queries WebGL 1 lacks (they would fail with GL_INVALID_ENUM), answered from the
// emulation's own state or with GL's defaults where the browser has no such state: a query name
// and the values it gives.
function emulatedArray(index) {
  return GLImmediate.clientAttributes[index] || {size: 0, type: 0, stride: 0, pointer: 0};
}
var GL_QUERY_ANSWERS = {
  0x0B00: function () {  // GL_CURRENT_COLOR, which the engine's layer hands the emulation
    return GLImmediate.clientColor ? Array.from(GLImmediate.clientColor) : [1, 1, 1, 1];
  },
  0x0B02: function () { return [0, 0, 1]; },                      // GL_CURRENT_NORMAL
  0x0B11: function () { return [1]; },                            // GL_POINT_SIZE
  0x0B21: function () { return [Module.demoLineWidth || 1]; },    // GL_LINE_WIDTH, kept by the engine's layer
  0x0B51: function () { return [0]; },                            // GL_LIGHT_MODEL_LOCAL_VIEWER
  0x0B52: function () { return [0]; },                            // GL_LIGHT_MODEL_TWO_SIDE
  0x0B54: function () { return [0x1D01]; },                       // GL_SHADE_MODEL: always smooth here
  0x0B55: function () { return [0x0408]; },                       // GL_COLOR_MATERIAL_FACE
  0x0B56: function () { return [0x1602]; },                       // GL_COLOR_MATERIAL_PARAMETER
  0x0BA3: function () { return [GLImmediate.matrixStack[0].length + 1]; },  // GL_MODELVIEW_STACK_DEPTH
  0x0BA4: function () { return [GLImmediate.matrixStack[1].length + 1]; },  // GL_PROJECTION_STACK_DEPTH
  0x0BA5: function () { return [GLImmediate.matrixStack[2 + GLImmediate.clientActiveTexture].length + 1]; },
  0x0BB0: function () { return [0]; },                            // GL_ATTRIB_STACK_DEPTH: no stacks here
  0x0BB1: function () { return [0]; },                            // GL_CLIENT_ATTRIB_STACK_DEPTH
  0x0BC1: function () { return [GLEmulation.alphaTestFunc]; },   // GL_ALPHA_TEST_FUNC
  0x0BE0: function () { return [GLctx.getParameter(GLctx.BLEND_SRC_RGB)]; },  // GL_BLEND_SRC
  0x0BE1: function () { return [GLctx.getParameter(GLctx.BLEND_DST_RGB)]; },  // GL_BLEND_DST
  0x0D31: function () { return [8]; },                            // GL_MAX_LIGHTS
  0x8127: function () { return [GLctx.getParameter(GLctx.ALIASED_POINT_SIZE_RANGE)[1]]; },  // GL_POINT_SIZE_MAX
  0x84E1: function () { return [0x84C0 + GLImmediate.clientActiveTexture]; },  // GL_CLIENT_ACTIVE_TEXTURE
  0x807E: function () { return [emulatedArray(GLImmediate.NORMAL).type]; },   // GL_NORMAL_ARRAY_TYPE
  0x807F: function () { return [emulatedArray(GLImmediate.NORMAL).stride]; }, // GL_NORMAL_ARRAY_STRIDE
  // NOTE: the emulation reads client arrays from the buffer bound when it draws, so each array's
  // buffer is the one bound now (GL_VERTEX … GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING).
  0x8896: function () { return [GL.currArrayBuffer]; },
  0x8897: function () { return [GL.currArrayBuffer]; },
  0x8898: function () { return [GL.currArrayBuffer]; },
  0x889A: function () { return [GL.currArrayBuffer]; }
};
// GL calls given forms WebGL takes, or answered where WebGL has nothing: name -> a wrapper of the call.
var GL_CALL_WRAPPERS = {
  glGetIntegerv: function (call) { return answerQuery(call, true); },
  glGetFloatv: function (call) { return answerQuery(call, false); },
  glGetPointerv: function (call) {
    return function (name, pointer) {
      if (name != 0x808F) {  // GL_NORMAL_ARRAY_POINTER, which the emulation does not answer
        return call(name, pointer);
      }
      HEAP32[pointer >> 2] = emulatedArray(GLImmediate.NORMAL).pointer;
    };
  },
  // Hints WebGL lacks (perspective correction, smoothing) have nothing to hint: ignored.
  glHint: function (call) {
    return function (target, mode) {
      if (target == 0x8192) {  // GL_GENERATE_MIPMAP_HINT
        call(target, mode);
      }
    };
  },
  // Line smoothing is the engine's layer's (it draws wide lines), which asks for it: kept here.
  glEnable: function (call) { return keepLineSmooth(call, true); },
  glDisable: function (call) { return keepLineSmooth(call, false); },
  glIsEnabled: function (call) {
    return function (capability) {
      return capability == 0x0B20 ? (Module.demoLineSmooth ? 1 : 0) : call(capability);
    };
  },
  glTexParameteri: function (call) { return clampToEdge(call); },
  glTexParameterf: function (call) { return clampToEdge(call); }
};
// A query call that answers the names of GL_QUERY_ANSWERS itself.
// NOTE: the heaps are looked up at each call: the memory exists only once the engine has started.
function answerQuery(call, integers) {
  return function (name, values) {
    var answer = GL_QUERY_ANSWERS[name];
    if (!answer) {
      return call(name, values);
    }
    var heap = integers ? HEAP32 : HEAPF32;
    answer().forEach(function (value, i) {
      heap[(values >> 2) + i] = integers ? Math.round(value) : value;
    });
  };
}
// A switch call that keeps GL_LINE_SMOOTH, which WebGL lacks, and passes the others on.
function keepLineSmooth(call, on) {
  return function (capability) {
    if (capability == 0x0B20) {
      Module.demoLineSmooth = on;
      return;
    }
    return call(capability);
  };
}
// A texture parameter call that takes GL_CLAMP (which WebGL lacks) as GL_CLAMP_TO_EDGE.
function clampToEdge(call) {
  return function (target, name, value) {
    var wrap = name == 0x2802 || name == 0x2803 || name == 0x8072;  // GL_TEXTURE_WRAP_S, _T, _R
    return call(target, name, wrap && value == 0x2900 ? 0x812F : value);
  };
}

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
    if (GL_CALL_WRAPPERS[name]) {
      imports[key] = GL_CALL_WRAPPERS[name](call);
    } else if (source.indexOf("missing function") >= 0) {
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
