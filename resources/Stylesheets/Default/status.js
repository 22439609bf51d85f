// Drives the preview's status line: the address of the link under the pointer, and nothing once it leaves.
// Runs in the application's own script world; the page's scripts never run and cannot reach it.
(function () {
    function linkAt(node) {
        for (; node && node !== document; node = node.parentNode)
            if (node.nodeName === 'A' && node.hasAttribute('href'))
                return node;
        return null;
    }
    document.addEventListener('mouseover', function (event) {
        var link = linkAt(event.target);
        if (link)
            window.webkit.messageHandlers.mouseDidEnter.postMessage(link.href);
    }, true);
    document.addEventListener('mouseout', function (event) {
        var link = linkAt(event.target);
        if (link && !(event.relatedTarget && link.contains(event.relatedTarget)))
            window.webkit.messageHandlers.mouseDidExit.postMessage('');
    }, true);
})();
