// The core as the page and its tests call it: core.Session and the
// module's functions, over the plain functions of exports.cpp. Linked into
// the module after Emscripten's own code, whose names (HEAPU8, the _kestrin_
// functions) it uses, and before core_wire.js, the reader of the wire's
// stream made from the fields of wire.cpp (wireReadReply and the rest). A
// call hands its text or list to the core's input buffer, calls the core
// once and reads the reply out of the core's memory.

const encoder = new TextEncoder();
// Decoded keeping a U+FEFF at the start, as the core wrote it.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
// Texts of ASCII alone read the same in either; browsers decode
// Latin-1 in about two thirds of the time.
const asciiDecoder = new TextDecoder('latin1');
// The forms of memory's words, in the core's order (TWordForm).
const WordForms = ['hex', 'decimal', 'instructions'];

// The reply of length bytes, as text, as JSON, as bytes of its own.
const replyText = (length) => {
  const at = _kestrin_reply();
  return decoder.decode(HEAPU8.subarray(at, at + length));
};
const reply = (length) => JSON.parse(replyText(length));
const replyBytes = (length) => {
  const at = _kestrin_reply();
  return HEAPU8.slice(at, at + length);
};

// The input buffer's address for size bytes: the core is asked for room
// only when it has less, so that a command given a text or a list still
// crosses once. (Making room may grow the memory, which replaces HEAPU8.)
let inputAt = 0;
let inputSize = 0;
function room(size) {
  if (size > inputSize) {
    inputAt = _kestrin_input(size);
    inputSize = size;
  }
  return inputAt;
}
// Puts a text (UTF-8) or bytes into the input buffer: their length in bytes.
function put(text) {
  if (typeof text !== 'string') {
    const bytes = text instanceof Uint8Array ? text : new Uint8Array(text);
    const at = room(bytes.length);
    HEAPU8.set(bytes, at);
    return bytes.length;
  }
  const size = text.length * 3;
  const at = room(size);
  return encoder.encodeInto(text, HEAPU8.subarray(at, at + size)).written;
}
// Puts numbers (of 32 bits) into the input buffer: how many.
function putNumbers(numbers) {
  const at = room(numbers.length * 4);
  HEAPU32.set(numbers, at >> 2);
  return numbers.length;
}

// The tool bar's ids of the items that are not separators, in order: what a
// picture's modes name.
let commandIds;
// The tool bar's modes: enabled, a "1" or "0" for each item that is not a
// separator, in order.
const modesOf = (enabled, readOnly) =>
  ({ enabled: Object.fromEntries(commandIds.map((id, i) => [id, enabled[i] === '1'])), readOnly });

// A reply of numbers and texts (wire.cpp's TReplyStream), read in the
// order it was written: number() and text() give the next one, which
// core_wire.js's readers call.
let numberAt = 0;  // the next number's index in HEAP32
let textsAt = 0;  // the first text's address
let texts = null;  // every text decoded at once when they are all ASCII, else null
let textFrom = 0;  // the next text's start, in bytes from textsAt
// at: the reply's address, which the call that wrote it gives.
function readStream(at) {
  const textBytes = HEAPU32[at >> 2];
  textsAt = at + 4;
  numberAt = (textsAt + textBytes + 3) >> 2;
  textFrom = 0;
  const ascii = number() === 1;
  texts = ascii ? asciiDecoder.decode(HEAPU8.subarray(textsAt, textsAt + textBytes)) : null;
}
const number = () => HEAP32[numberAt++];
function text() {
  const end = number();
  const from = textFrom;
  textFrom = end;
  return texts !== null ? texts.substring(from, end) : decoder.decode(HEAPU8.subarray(textsAt + from, textsAt + end));
}
const flag = () => number() === 1;

// Each session's reader of the editor's text, by the session's address.
const readers = new Map();
Module.readProgram = (session) => {
  const reader = readers.get(session);
  const bytes = encoder.encode(reader ? reader() : '');
  const at = _kestrin_program_room(session, bytes.length);
  HEAPU8.set(bytes, at);
};

// The fingerprint of the wire's fields in the core and in its reader
// (core_wire.js): the same, as both were made from wire.cpp.
const wireFingerprints = () => ({ core: _kestrin_wire_fingerprint() >>> 0, reader: wireFingerprint });

// A picture of the stream as the page draws it (or null): { machine,
// enabled, readOnly, nextLine, nextWord, lastStep, changes, changed,
// faults }, machine and faults only when the reply holds them. The reply
// gives the available commands only when they differ from the last
// picture's; here every picture gets them.
function pictureOf(session, read) {
  if (!read) return null;
  if (read.modes) session.modes = modesOf(read.modes.enabled, read.modes.readOnly);
  const picture = {
    enabled: session.modes.enabled, readOnly: session.modes.readOnly, nextLine: read.nextLine,
    nextWord: read.nextWord, lastStep: read.lastStep, changes: read.changes, changed: read.changed,
  };
  if (read.machine) picture.machine = read.machine;
  if (read.faults) picture.faults = read.faults.marks;
  return picture;
}

// The one machine and the window's commands on it. reader() gives the
// editor's text, which Step and Run read only for the reload after a
// run-time error, unless textEdited(text) told it; without either, the
// text is empty. A command's reply is { behind, messages, after,
// failedCycle }, its pictures as pictureOf gives them.
//
// What the page shows after every command, told once with watch() and
// again only when it changes, comes with every reply of a command or of a
// picture: session.told is that reply, whose cycle ({ text }, the last
// step's cycle), readings ({ cells: [{ text }] }, the watched cells'
// readings in full without their last write, in order), lastWrite ({
// text, step, links, more } of the watched cell, its first links), checks
// (as checks() gives them) and addressMarks ({ marks }, as addressMarks()
// gives them) are there when watched, else null.
class Session {
  constructor(reader) {
    const { core, reader: made } = wireFingerprints();
    if (core !== made) throw new Error('The reader of the core is not made for this core');
    this.at = _kestrin_session_new();
    readers.set(this.at, reader);
    this.modes = null;
    this.told = {};
    this.watched = { cycle: false, checks: false, written: -1, links: 0, addressMarks: false, cells: [] };
    commandIds ??= reply(_kestrin_tool_bar()).filter((item) => item.hint).map((item) => item.id);
  }
  // The reply the core call given as argument left at at (it runs before
  // this reads it), which is then told.
  read(at) {
    readStream(at);
    this.told = wireReadReply();
    return this.told;
  }
  // A command or picture of the core (wireCommands, wire.h): size bytes of
  // text or count numbers in the input, and its own numbers a and b.
  call(name, size = 0, a = 0, b = 0) { return _kestrin_command(this.at, wireCommands[name], size, a, b); }
  picture(at) { return pictureOf(this, this.read(at).picture); }
  command(at) {
    const { command } = this.read(at);
    if (!command) return null;
    return {
      behind: pictureOf(this, command.behind),
      messages: command.messages.map((m) => ({ kind: m.error ? 'Error' : 'Information', text: m.text })),
      after: pictureOf(this, command.after), failedCycle: command.failedCycle,
    };
  }
  // What the page shows after each command, any of { cycle, checks (flags),
  // written (the place whose last write it shows, -1 for none), links (how
  // many of its chain), addressMarks (a flag: the marks of the stale
  // addresses), cells (the places whose readings it shows) }: told
  // the core only when it changes. What was told before is then past.
  watch(shown) {
    const w = Object.assign(this.watched, shown);
    const numbers = [+w.cycle, +w.checks, w.written + 1, w.links, +w.addressMarks, ...w.cells];
    if (numbers.join() === this.watchedNumbers) return;
    this.watchedNumbers = numbers.join();
    this.told = {};
    _kestrin_watch(this.at, putNumbers(numbers));
  }
  delete() {
    readers.delete(this.at);
    _kestrin_session_delete(this.at);
    this.at = 0;
  }
  check(text) { return this.command(this.call('check', put(text))); }
  load(text) { return this.command(this.call('load', put(text))); }
  // breakpoints: the lines (from 1) that hold one.
  run(breakpoints) { return this.command(this.call('run', putNumbers(breakpoints))); }
  step() { return this.command(this.call('step')); }
  undo() { return this.command(this.call('undo')); }
  reload(text) { return this.command(this.call('reload', put(text))); }
  information() { return this.command(this.call('information')); }
  // The pictures (or null) of the front-end's own commands, of an edit
  // (the editor's text as it now stands), of the whole machine (view) and
  // of a redraw, with the cycle unless withCycle is false.
  otherCommand() { return this.picture(this.call('otherCommand')); }
  textEdited(text) { return this.picture(this.call('textEdited', put(text))); }
  view() { return this.picture(this.call('view')); }
  redrawn(withCycle = true) { return this.picture(this.call('redrawn', 0, withCycle)); }
  // The whole picture with memory's words in form ('hex', 'decimal' or
  // 'instructions'), as every picture after it gives them.
  wordForm(form) { return this.picture(this.call('wordForm', 0, WordForms.indexOf(form))); }
  // A part of a watched run: Run's reply once it stops, null before.
  runPart(breakpoints, steps, first) {
    return this.command(this.call('runPart', putNumbers(breakpoints), steps, first));
  }
  // The last step's cycle as one text (cycle_panel.js takes it apart).
  cycle() { return this.answer(this.call('cycle')).cycle.text; }
  // Every reading of a word: 0 to 1023, AC 1024, MQ 1025; without the
  // line of its last write when withLastWrite is false.
  reading(word, withLastWrite = true) {
    return this.answer(this.call('reading', 0, word, +withLastWrite)).readings.cells[0].text;
  }
  // The same in full: its fraction and its bits in their fields too, as the
  // chosen cell's readings tell it.
  readingInFull(word, withLastWrite = true) {
    return this.answer(this.call('reading', 0, word, +withLastWrite | 2)).readings.cells[0].text;
  }
  // The answers of the stream that tell nothing beside them: the checks of
  // a text, { summary, checks: [{ line, text, state, verdict }] }; a
  // place's last write, { text, step }; count links of its chain from
  // first, { links: [{ step, text }], more }.
  answer(at) {
    readStream(at);
    return wireReadReply();
  }
  checks(text) { return this.answer(this.call('checks', put(text))).checks; }
  lastWrite(place) {
    const { text, step } = this.answer(this.call('lastWrite', 0, place)).lastWrite;
    return { text, step };
  }
  chain(place, first, count) {
    const { links, more } = this.answer(this.call('lastWrite', first, place, count)).lastWrite;
    return { links, more };
  }
  writtenPlaces() { return reply(_kestrin_written_places(this.at)); }
  goBackToStep(step) { return this.command(this.call('goBackToStep', 0, step)); }
  // Back or forward to a step as typed.
  goToTypedStep(typed) { return this.command(this.call('goToTypedStep', put(typed))); }
  goBackToWrite(place) { return this.command(this.call('goBackToWrite', 0, place)); }
  runBack(breakpoints) { return this.command(this.call('runBack', putNumbers(breakpoints))); }
}

Object.assign(Module, {
  Session,
  wireFingerprints,
  cycleRegisterNames: () => replyText(_kestrin_cycle_register_names()),
  toolBar: () => reply(_kestrin_tool_bar()),
  breakpointKeys: () => reply(_kestrin_breakpoint_keys()),
  // The history's keys of the window: [{ name, key }], name its action's.
  historyKeys: () => reply(_kestrin_history_keys()),
  schemes: () => reply(_kestrin_schemes()),
  linePlaces: (text) => reply(_kestrin_line_places(put(text))),
  // edit: { fromLine, fromLineStart, toLine, toLineStart, insertedBreaks,
  // insertedEndsLine }.
  breakpointsAfterEdit: (lines, edit) => reply(_kestrin_breakpoints_after_edit(putNumbers(lines),
    edit.fromLine, edit.fromLineStart, edit.toLine, edit.toLineStart, edit.insertedBreaks, edit.insertedEndsLine)),
  // A file's bytes as the editor's text: { text } or { error }.
  openedText: (bytes) => reply(_kestrin_opened_text(put(bytes))),
  // The most bytes a file of a program text holds, and why a file of size
  // bytes (more: more than that, as a stream stopped there tells) is none
  // ('' when it may be one), before it is read.
  maxFileBytes: () => _kestrin_max_file_bytes(),
  // The most lines and characters of a program text: { lines, characters }.
  programLimits: () => ({ lines: _kestrin_max_program_lines(), characters: _kestrin_max_program_characters() }),
  fileSizeError: (size, more = false) => replyText(_kestrin_file_size_error(size, more)),
  // Why a text is no program text, as Open would refuse it; '' for none.
  textError: (text) => replyText(_kestrin_file_error(put(text))),
  // What Save writes: { bytes } or { error }.
  fileBytes: (text) => {
    const size = put(text);
    const error = replyText(_kestrin_file_error(size));
    return error ? { error } : { bytes: replyBytes(_kestrin_file_bytes(size)) };
  },
  savedName: (name) => replyText(_kestrin_saved_name(put(name))),
});

Object.assign(Module, {
  // The tokens of each line of a text (every line followed by "\n"): one
  // array a line of [from, to, kind, from, to, kind, ...], positions within
  // the line, kind "name", "address", "half", "sign", "data", "comment" or
  // "expectation"; none on a faulty line.
  lineTokens: (text) => reply(_kestrin_line_tokens(put(text))),
  // The faulty lines of a text, as Check marks them: [{ line, reason }].
  textFaults: (text) => reply(_kestrin_text_faults(put(text))),
  // The addresses of a text that are almost surely slips: [{ line, reason
  // }], in the order of their lines.
  textWarnings: (text) => reply(_kestrin_text_warnings(put(text))),
  // The instruction table: [{ opcode, written, does, transfer, example }],
  // written with X for the address.
  instructions: () => reply(_kestrin_instructions()),
  // The key of the mend of the addresses ("Ctrl+Shift+A") and what it does,
  // from the core's table: { key, what }.
  mendKey: () => reply(_kestrin_address_mend(0, put(''))),
  // Every case of a text, each run from a fresh Load on a machine of its
  // own: { summary, cases: [{ name, line, state, verdict, hint, checks:
  // [{ line, text, state, verdict, where }] }], unreadable: [{ line, text,
  // state, verdict, where }] }; no cases for a text without "; case" lines.
  cases: (text) => reply(_kestrin_cases(put(text))),
  // A data word entered by its value (a signed decimal, a fraction or
  // instructions): { comment, data }, the lines that write it, or { error }.
  valueLines: (typed) => reply(_kestrin_value_lines(put(typed))),
});

// The addresses that follow their lines.
Object.assign(Session.prototype, {
  // The marks of the text: [{ line, from, to, text, mendable }], from and
  // to within the line; opened: the text New or Open (or the work kept)
  // just put in the editor, which the addresses follow from now on.
  addressMarks(text, opened = false) {
    return this.answer(_kestrin_address_marks(this.at, put(text), opened)).addressMarks.marks;
  },
  // The edits that mend every stale address: [{ line, from, to, text }];
  // none in execution mode or when an address cannot follow.
  addressMend(text) { return reply(_kestrin_address_mend(this.at, put(text))).edits; },
});
