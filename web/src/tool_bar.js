// The tool bar as the desktop has it, left to right, separators included:
// each button's element id, hint, picture, key and command.
export const ToolItems = [
  { id: 'NewButton', hint: 'New text of program', picture: 'new', key: 'Ctrl+N', command: 'new' },
  { id: 'OpenButton', hint: 'Open text of program', picture: 'open', key: 'Ctrl+O', command: 'open' },
  { id: 'SaveButton', hint: 'Save text of program', picture: 'save', key: 'Ctrl+S', command: 'save' },
  { id: 'Sep1' },
  { id: 'CheckButton', hint: 'Check text of program', picture: 'check', key: 'F7', command: 'check' },
  { id: 'LoadButton', hint: 'Load text of program to memory', picture: 'load', key: 'F8', command: 'load' },
  { id: 'Sep2' },
  { id: 'RunButton', hint: 'Execute program till the end', picture: 'run', key: 'F9', command: 'run' },
  { id: 'StepButton', hint: 'Make next step', picture: 'step', key: 'F10', command: 'step' },
  { id: 'UndoButton', hint: 'Undo last step', picture: 'undo', key: 'Shift+F10', command: 'undo' },
  { id: 'ResetButton', hint: 'Reload program', picture: 'reload', key: 'F12', command: 'reload' },
  { id: 'Sep3' },
  { id: 'InterfaceButton', hint: 'Color settings', picture: 'colours' },
  { id: 'Sep4' },
  { id: 'InfoButton', hint: 'Information', picture: 'info', key: 'F1', command: 'information' },
];

export const Schemes = ['Classic', 'Simple', 'Hardcore'];

// "Ctrl+N" as the key event that gives it; Cmd counts as Ctrl on a Mac.
function matches(key, event) {
  const parts = key.split('+');
  const name = parts.pop();
  const ctrl = parts.includes('Ctrl');
  const shift = parts.includes('Shift');
  if ((event.ctrlKey || event.metaKey) !== ctrl || event.shiftKey !== shift || event.altKey) return false;
  return event.key.length === 1 ? event.key.toUpperCase() === name : event.key === name;
}

// Makes the buttons and the colour menu inside the tool bar element.
// onCommand(name) runs a command; onScheme(name) chooses a colour scheme.
export function createToolBar(bar, pictures, onCommand, onScheme) {
  const buttons = {};
  for (const item of ToolItems) {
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
    button.title = item.hint;
    button.setAttribute('aria-label', item.hint);
    if (item.key) button.setAttribute('aria-keyshortcuts', item.key.replace('Ctrl', 'Control'));
    button.innerHTML = pictures[item.picture];
    // The pictures are decoration: the label says what the button does.
    button.firstElementChild.setAttribute('aria-hidden', 'true');
    if (item.command) button.addEventListener('click', () => onCommand(item.command));
    bar.append(button);
    buttons[item.id] = button;
  }
  const menu = createSchemeMenu(bar, buttons.InterfaceButton, onScheme);

  // The keys work wherever the focus is, the editor included, and do
  // nothing while their button is disabled or a dialog is open.
  document.addEventListener('keydown', (event) => {
    const item = ToolItems.find((i) => i.key && matches(i.key, event));
    if (!item) return;
    event.preventDefault();
    event.stopPropagation();
    if (!document.querySelector('dialog[open]') && !buttons[item.id].disabled) onCommand(item.command);
  }, true);

  return { buttons, menu };
}

// The drop-down menu of "Color settings": Classic, Simple, Hardcore, one of
// them ticked.
function createSchemeMenu(bar, button, onScheme) {
  const menu = document.createElement('div');
  menu.id = 'InterfaceMenu';
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', 'Color settings');
  menu.hidden = true;
  const items = Schemes.map((name) => {
    const item = document.createElement('button');
    item.type = 'button';
    item.id = name;
    item.textContent = name;
    item.tabIndex = -1;
    item.setAttribute('role', 'menuitemradio');
    item.setAttribute('aria-checked', String(name === 'Classic'));
    item.addEventListener('click', () => {
      close(true);
      onScheme(name);
    });
    menu.append(item);
    return item;
  });
  bar.append(menu);
  button.setAttribute('aria-haspopup', 'menu');
  button.setAttribute('aria-expanded', 'false');
  button.setAttribute('aria-controls', menu.id);

  function open() {
    menu.style.left = `${button.offsetLeft}px`;
    menu.hidden = false;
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
      for (const item of items) item.setAttribute('aria-checked', String(item.id === name));
    },
  };
}
