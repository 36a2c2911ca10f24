import { ariaKeys, hintWithKeys } from './keys.js';

// Makes the buttons and the colour menu inside the tool bar element, from
// the core's table of the tool bar (items: id, hint, picture, key and
// command of each; a separator has no hint) and the names of its colour
// schemes, the first one chosen. onCommand(name) runs a command;
// onScheme(name) chooses a colour scheme; onColours(on) turns the program
// text's colours on or off (they start on). A panel of the page (main.js):
// each picture enables its commands. Its keys are the keymap's entries of
// its commands (keys.js).
export function createToolBar(bar, items, schemes, pictures, onCommand, onScheme, onColours) {
  const buttons = {};
  for (const item of items) {
    if (!item.hint) {
      const separator = document.createElement('span');
      separator.id = item.id;
      separator.className = 'separator';
      separator.setAttribute('role', 'separator');
      separator.setAttribute('aria-orientation', 'vertical');
      bar.append(separator);
      continue;
    }
    const button = document.createElement('button');
    button.type = 'button';
    button.id = item.id;
    // The hint names the keys too (keys.js); the button's name is the hint.
    button.title = hintWithKeys(item);
    button.setAttribute('aria-label', item.hint);
    if (item.key) button.setAttribute('aria-keyshortcuts', ariaKeys(item));
    button.innerHTML = pictures[item.picture];
    // The pictures are decoration: the label says what the button does.
    button.firstElementChild.setAttribute('aria-hidden', 'true');
    // The name under the picture, shown where no pointer hovers to show
    // the tooltip (page.css); the same words as the label.
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = item.hint;
    button.append(name);
    if (item.command) button.addEventListener('click', () => onCommand(item.command));
    bar.append(button);
    buttons[item.id] = button;
  }
  const menu = createSchemeMenu(bar, buttons.InterfaceButton, schemes, onScheme, onColours);

  // A key does nothing while its button is disabled.
  const keys = items.filter((item) => item.key).map((item) => ({
    hint: item.hint, key: item.key, secondKey: item.secondKey,
    act: () => { if (!buttons[item.id].disabled) onCommand(item.command); },
  }));

  return {
    element: bar, buttons, menu, keys,
    update({ picture }) {
      if (!picture) return;
      for (const [id, enabled] of Object.entries(picture.enabled)) buttons[id].disabled = !enabled;
    },
  };
}

// The drop-down menu of "Color settings": Classic, Simple, Hardcore, one of
// them ticked, and below them the switch of the program text's colours.
function createSchemeMenu(bar, button, schemes, onScheme, onColours) {
  const menu = document.createElement('div');
  menu.id = 'InterfaceMenu';
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', 'Color settings');
  menu.hidden = true;
  const items = schemes.map((name) => {
    const item = document.createElement('button');
    item.type = 'button';
    item.id = name;
    item.textContent = name;
    item.tabIndex = -1;
    item.setAttribute('role', 'menuitemradio');
    item.setAttribute('aria-checked', String(name === schemes[0]));
    item.addEventListener('click', () => {
      close(true);
      onScheme(name);
    });
    menu.append(item);
    return item;
  });
  const rule = document.createElement('div');
  rule.setAttribute('role', 'separator');
  rule.className = 'menuSeparator';
  const colours = document.createElement('button');
  colours.type = 'button';
  colours.id = 'SyntaxColors';
  colours.textContent = 'Syntax colors';
  colours.tabIndex = -1;
  colours.setAttribute('role', 'menuitemcheckbox');
  colours.setAttribute('aria-checked', 'true');
  colours.addEventListener('click', () => {
    const on = colours.getAttribute('aria-checked') !== 'true';
    colours.setAttribute('aria-checked', String(on));
    close(true);
    onColours(on);
  });
  menu.append(rule, colours);
  items.push(colours);
  bar.append(menu);
  button.setAttribute('aria-haspopup', 'menu');
  button.setAttribute('aria-expanded', 'false');
  button.setAttribute('aria-controls', menu.id);

  function open() {
    // Under its button, in whichever row of the tool bar it stands, and
    // inside the page on a narrow screen.
    menu.hidden = false;
    const room = document.documentElement.clientWidth - bar.getBoundingClientRect().left - menu.offsetWidth;
    menu.style.left = `${Math.max(0, Math.min(button.offsetLeft, room))}px`;
    menu.style.top = `${button.offsetTop + button.offsetHeight}px`;
    button.setAttribute('aria-expanded', 'true');
    (items.find((i) => i.getAttribute('aria-checked') === 'true') || items[0]).focus();
  }
  function close(refocus) {
    if (menu.hidden) return;
    menu.hidden = true;
    button.setAttribute('aria-expanded', 'false');
    if (refocus) button.focus();
  }
  button.addEventListener('click', () => (menu.hidden ? open() : close(true)));
  button.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      open();
    }
  });
  menu.addEventListener('keydown', (event) => {
    const at = items.indexOf(document.activeElement);
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : items.length - 1;
      items[(at + step) % items.length].focus();
    } else if (event.key === 'Escape' || event.key === 'Tab') {
      event.preventDefault();
      close(true);
    }
  });
  document.addEventListener('pointerdown', (event) => {
    if (!menu.contains(event.target) && event.target !== button && !button.contains(event.target)) close(false);
  });

  return {
    check(name) {
      for (const item of items) if (item !== colours) item.setAttribute('aria-checked', String(item.id === name));
    },
  };
}
