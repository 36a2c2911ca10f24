// A node's text, written only when it differs: the page redraws its parts
// after every command and every frame of a watched run, and most of their
// texts stay, which the browser would otherwise lay out anew.
export function writeText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}
