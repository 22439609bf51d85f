// Opens and closes an episode's details on the store page. Runs in the application's own script world.
document.addEventListener('click', function (event) {
    var target = event.target;
    if (!target.classList)
        return;
    var number = target.getAttribute('data-item');
    var popup = number === null ? null : document.getElementById('popup' + number);
    if (!popup)
        return;
    if (target.classList.contains('more'))
        popup.classList.add('shown');
    else if (target.classList.contains('close'))
        popup.classList.remove('shown');
}, true);
