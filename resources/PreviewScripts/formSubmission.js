// The engine submits a form without asking the page's navigation handler, so forms in the previews never
// submit. Runs in the application's own script world.
document.addEventListener('submit', function (event) {
    event.preventDefault();
    event.stopImmediatePropagation();
}, true);
