// A node's text, written only when it differs: the page redraws its parts
// after every command and every frame of a watched run, and most of their
// texts stay, which the browser would otherwise lay out anew.
export function writeText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

// A list in a box that scrolls, of count entries; entry(i) makes the i-th
// (an <li>). A list of up to LongList entries has all of them. A longer one
// has only those in the box's view and a few on either side, two empty
// entries hidden from screen readers standing in for the others, each as
// tall as the first entry drawn; more are made as the list is scrolled.
// Each entry then tells its place in the whole list (aria-posinset,
// aria-setsize), and the entry that has the focus stays, with those beside
// it, while the list scrolls, so that the keys step through every entry.
// So a list of thousands costs the page, and the browser making the page
// inert behind a modal box, about what a screenful costs.
const LongList = 200;
const Beyond = 10;  // entries drawn beyond each end of the view
const drawnLists = new WeakMap();
export function fillList(list, count, entry) {
  drawnLists.get(list)?.stop();
  drawnLists.delete(list);
  if (count <= LongList) {
    list.replaceChildren(...Array.from({ length: count }, (_, i) => entry(i)));
    return;
  }
  const spacer = () => {
    const item = document.createElement('li');
    item.setAttribute('aria-hidden', 'true');
    Object.assign(item.style, { listStyle: 'none', margin: '0', padding: '0', height: '0' });
    return item;
  };
  const above = spacer();
  const below = spacer();
  const drawn = new Map();  // index -> entry
  let height = 0;  // of an entry, with its margins
  const make = (i) => {
    const item = entry(i);
    item.setAttribute('aria-posinset', String(i + 1));
    item.setAttribute('aria-setsize', String(count));
    return item;
  };
  const draw = () => {
    if (height === 0) {
      // Measured on the first entry; hidden, the list has no height yet,
      // and a guess serves until it is shown.
      const first = make(0);
      list.replaceChildren(above, first, below);
      drawn.clear();
      drawn.set(0, first);
      const style = getComputedStyle(first);
      height = first.getBoundingClientRect().height + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
    }
    const each = height || 24;
    // The list as tall as all its entries, so that the box has its height.
    below.style.height = `${(count - drawn.size) * each}px`;
    const view = list.clientHeight || 10 * each;
    const top = list.scrollTop;
    let first = Math.max(0, Math.floor(top / each) - Beyond);
    let last = Math.min(count, Math.ceil((top + view) / each) + Beyond);
    // The focused entry and those beside it, wherever the view is: the
    // next key may take the focus on before the list is drawn again.
    const focused = [...drawn].find(([, item]) => item.contains(document.activeElement))?.[0];
    if (focused !== undefined) {
      first = Math.min(first, Math.max(0, focused - Beyond));
      last = Math.max(last, Math.min(count, focused + Beyond + 1));
    }
    for (const [i, item] of drawn) {
      if (i < first || i >= last) {
        item.remove();
        drawn.delete(i);
      }
    }
    // The entries before those drawn, in front of them, then those after.
    const firstDrawn = drawn.size > 0 ? Math.min(...drawn.keys()) : last;
    const lastDrawn = drawn.size > 0 ? Math.max(...drawn.keys()) + 1 : last;
    const before = [];
    for (let i = first; i < firstDrawn; ++i) before.push(make(i));
    above.after(...before);
    const from = Math.max(first, lastDrawn);
    const after = [];
    for (let i = from; i < last; ++i) after.push(make(i));
    below.before(...after);
    before.forEach((item, k) => drawn.set(first + k, item));
    after.forEach((item, k) => drawn.set(from + k, item));
    above.style.height = `${first * each}px`;
    below.style.height = `${(count - last) * each}px`;
  };
  let frame = 0;
  const onScroll = () => {
    if (!frame) frame = requestAnimationFrame(() => { frame = 0; draw(); });
  };
  // Scrolled, once a frame; the focus moved within it, at once.
  list.addEventListener('scroll', onScroll);
  list.addEventListener('focusin', draw);
  drawnLists.set(list, {
    stop: () => {
      list.removeEventListener('scroll', onScroll);
      list.removeEventListener('focusin', draw);
      cancelAnimationFrame(frame);
    },
  });
  draw();
}
