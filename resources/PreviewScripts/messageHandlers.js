// The preview's script message handlers: window.webkit.messageHandlers.mouseDidEnter and .mouseDidExit,
// each with postMessage(string), carried to the program over the web channel. Runs in the application's
// own script world once the page has loaded, before the style's status script. The channel opens with
// the first message, so that a page that never posts one costs no handshake; messages posted before it is
// open wait.
(function () {
    var pending = [];
    var bridge = null;
    var opening = false;
    function open() {
        opening = true;
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.previewMessages;
            pending.forEach(function (entry) { bridge[entry[0]](entry[1]); });
            pending = [];
        });
    }
    function handler(name) {
        return {
            postMessage: function (message) {
                var text = String(message).slice(0, 2048);
                if (bridge) {
                    bridge[name](text);
                    return;
                }
                pending.push([name, text]);
                if (!opening)
                    open();
            }
        };
    }
    window.webkit = { messageHandlers: { mouseDidEnter: handler('mouseDidEnter'), mouseDidExit: handler('mouseDidExit') } };
})();
