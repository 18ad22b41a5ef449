// The engine's script library: the objects the engine calls into.
var Settings = {
    processDemoScript: function () {},
    processPlayer: function () {}
};

var Effect = {
    init: function (name) {},
    run: function (name) {},
    deinit: function (name) {}
};

var Utils = {
    debugPrintStackTrace: function () {}
};
