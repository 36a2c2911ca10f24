// LZMA's decoder for the page's packed parts (unpack.js) and for
// build_page.cjs, which unpacks all it packs before the page is written:
// lzma.cpp compiled to WebAssembly, whose module is code.

// A function of the bytes of an .lzma stream, as xz writes it (13 bytes of
// header: the model's parameters, the dictionary's size and the unpacked
// size, which xz leaves unknown and build_page.cjs fills in; then the
// range-coded data up to its end mark), that gives the bytes unpacked.
// Damaged data throws.
function lzmaDecoder(code) {
  const { memory, lzma_unpack: unpack } = new WebAssembly.Instance(new WebAssembly.Module(code)).exports;
  // What the module's memory held before is its own; the stream's
  // probabilities, then the packed data, then the unpacked come after it.
  const base = memory.buffer.byteLength;
  return (input) => {
    const damaged = () => new Error('the packed data is damaged');
    const props = input[0];
    if (input.length < 18 || props >= 9 * 5 * 5) throw damaged();
    let size = -1;  // unknown
    if (input.subarray(5, 13).some((b) => b !== 0xff)) {
      if (input[8] >= 0x80 || input[9] | input[10] | input[11] | input[12]) throw damaged();
      size = input[5] | (input[6] << 8) | (input[7] << 16) | (input[8] << 24);
    }
    const from = base + 2 * (1847 + (0x300 << (props % 9 + Math.floor(props / 9) % 5)));
    const to = from + input.length - 13;
    // Of an unknown size, as much as four times the packed data, then twice
    // as much again each time it is too little.
    for (let room = size >= 0 ? size : input.length * 4; ; room *= 2) {
      const more = Math.ceil((to + room - memory.buffer.byteLength) / 65536);
      if (more > 0) memory.grow(more);
      new Uint8Array(memory.buffer).set(input.subarray(13), from);
      const length = unpack(from, input.length - 13, props, to, room, base);
      if (length === -2 && size < 0) continue;  // too little room
      if (length < 0 || (size >= 0 && length !== size)) throw damaged();
      return new Uint8Array(memory.buffer, to, length).slice();
    }
  };
}
