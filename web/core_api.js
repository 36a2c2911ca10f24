// The core as the page and its tests call it: core.Session and the
// module's functions, over the plain functions of binding.cpp. Linked into
// the module after Emscripten's own code, whose names (HEAPU8, the _kestrin_
// functions) it uses. A call hands its text or list to the core's input
// buffer, calls the core once and reads the reply out of the core's memory.

const encoder = new TextEncoder();
// Decoded keeping a U+FEFF at the start, as the core wrote it.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
// Texts of ASCII alone read the same in either; browsers decode
// Latin-1 in about two thirds of the time.
const asciiDecoder = new TextDecoder('latin1');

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

// Puts a text (UTF-8) or bytes into the input buffer: their length in bytes.
function put(text) {
  if (typeof text !== 'string') {
    const bytes = text instanceof Uint8Array ? text : new Uint8Array(text);
    // The room first: making it may grow the memory, which replaces HEAPU8.
    const at = _kestrin_input(bytes.length);
    HEAPU8.set(bytes, at);
    return bytes.length;
  }
  const room = text.length * 3;
  const at = _kestrin_input(room);
  return encoder.encodeInto(text, HEAPU8.subarray(at, at + room)).written;
}
// Puts numbers (of 32 bits) into the input buffer: how many.
function putNumbers(numbers) {
  const at = _kestrin_input(numbers.length * 4);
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

// A reply of numbers and texts (binding.cpp's TReplyStream), read in the
// order it was written: number() and text() give the next one.
let numberAt = 0;  // the next number's index in HEAP32
let textsAt = 0;  // the first text's address
let texts = null;  // every text decoded at once when they are all ASCII, else null
let textFrom = 0;  // the next text's start, in bytes from textsAt
function readStream() {
  const at = _kestrin_reply();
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

// The one machine and the window's commands on it. reader() gives the
// editor's text, which Step and Run read only for the reload after a
// run-time error; without one, the text is empty. A command's reply is
// { behind, messages, after, failedCycle }, its pictures as readPicture
// gives them.
class Session {
  constructor(reader) {
    this.at = _kestrin_session_new();
    readers.set(this.at, reader);
    this.modes = null;
    commandIds ??= reply(_kestrin_tool_bar()).filter((item) => item.hint).map((item) => item.id);
  }
  // The next picture of the reply (or null), as the page draws it:
  // { machine, enabled, readOnly, nextLine, nextWord, lastStep, changes,
  // changed, faults }, machine and faults only when the reply holds them.
  // The reply gives the available commands only when they differ from the
  // last picture's; here every picture gets them.
  readPicture() {
    if (!flag()) return null;
    const machine = flag() ? { ac: text(), mq: text(), cell: text(), words: text() } : null;
    if (flag()) this.modes = modesOf(text(), flag());
    const picture = {
      enabled: this.modes.enabled, readOnly: this.modes.readOnly, nextLine: number(), nextWord: number(),
      lastStep: text(), changes: text(), changed: { ac: flag(), mq: flag(), words: text() },
    };
    if (machine) picture.machine = machine;
    if (flag()) {
      const faults = new Array(number());
      for (let i = 0; i < faults.length; ++i) faults[i] = { line: number(), reason: text() };
      picture.faults = faults;
    }
    return picture;
  }
  // The picture, and the command's reply (or null): { behind, messages,
  // after, failedCycle }, as the core call given as their argument left
  // them in the reply buffer (it runs before they read it).
  picture() {
    readStream();
    return this.readPicture();
  }
  command() {
    readStream();
    if (!flag()) return null;
    const behind = this.readPicture();
    const messages = new Array(number());
    for (let i = 0; i < messages.length; ++i) messages[i] = { kind: flag() ? 'Error' : 'Information', text: text() };
    return { behind, messages, after: this.readPicture(), failedCycle: text() };
  }
  delete() {
    readers.delete(this.at);
    _kestrin_session_delete(this.at);
    this.at = 0;
  }
  check(text) { return this.command(_kestrin_check(this.at, put(text))); }
  load(text) { return this.command(_kestrin_load(this.at, put(text))); }
  // breakpoints: the lines (from 1) that hold one.
  run(breakpoints) { return this.command(_kestrin_run(this.at, putNumbers(breakpoints))); }
  step() { return this.command(_kestrin_step(this.at)); }
  undo() { return this.command(_kestrin_undo(this.at)); }
  reload(text) { return this.command(_kestrin_reload(this.at, put(text))); }
  information() { return this.command(_kestrin_information(this.at)); }
  // The pictures (or null) of the front-end's own commands, of an edit, of
  // the whole machine (view) and of a redraw.
  otherCommand() { return this.picture(_kestrin_other_command(this.at)); }
  textEdited() { return this.picture(_kestrin_text_edited(this.at)); }
  view() { return this.picture(_kestrin_view(this.at)); }
  redrawn() { return this.picture(_kestrin_redrawn(this.at)); }
  // A part of a watched run: Run's reply once it stops, null before.
  runPart(breakpoints, steps, first) {
    return this.command(_kestrin_run_part(this.at, putNumbers(breakpoints), steps, first));
  }
  // The last step's cycle as one text (cycle_panel.js takes it apart).
  cycle() { return replyText(_kestrin_cycle(this.at)); }
  // Every reading of a word: 0 to 1023, AC 1024, MQ 1025; without the
  // line of its last write when withLastWrite is false.
  reading(word, withLastWrite = true) { return replyText(_kestrin_reading(this.at, word, withLastWrite)); }
  checks(text) { return reply(_kestrin_checks(this.at, put(text))); }
  lastWrite(place) { return reply(_kestrin_last_write(this.at, place)); }
  chain(place, first, count) { return reply(_kestrin_chain(this.at, place, first, count)); }
  writtenPlaces() { return reply(_kestrin_written_places(this.at)); }
  goBackToStep(step) { return this.command(_kestrin_go_back_to_step(this.at, step)); }
  // Back or forward to a step as typed.
  goToTypedStep(typed) { return this.command(_kestrin_go_to_typed_step(this.at, put(typed))); }
  goBackToWrite(place) { return this.command(_kestrin_go_back_to_write(this.at, place)); }
  runBack(breakpoints) { return this.command(_kestrin_run_back(this.at, putNumbers(breakpoints))); }
}

Object.assign(Module, {
  Session,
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
});

Object.assign(Module, {
  // The instruction table: [{ opcode, written, does, transfer, example }],
  // written with X for the address.
  instructions: () => reply(_kestrin_instructions()),
});

Object.assign(Module, {
<<<<<<< HEAD
  // The addresses of a text (every line followed by "\n") that are almost
  // surely slips: [{ line, reason }], in the order of their lines.
  textWarnings: (text) => reply(_kestrin_text_warnings(put(text))),
});

// The addresses that follow their lines (the last block of binding.cpp).
Object.assign(Session.prototype, {
  // The marks of the text: [{ line, from, to, text, mendable }], from and
  // to within the line; opened: the text New or Open (or the work kept)
  // just put in the editor, which the addresses follow from now on.
  addressMarks(text, opened = false) { return reply(_kestrin_address_marks(this.at, put(text), opened)); },
  // The edits that mend every stale address: [{ line, from, to, text }];
  // none in execution mode or when an address cannot follow.
  addressMend(text) { return reply(_kestrin_address_mend(this.at, put(text))).edits; },
});
Object.assign(Module, {
  // The key of the mend ("Ctrl+Shift+A") and what it does, from the core's table.
  mendKey: () => reply(_kestrin_address_mend(0, put(''))),
});

// Every reading of a word in full: its fraction, bits and fields too.
Session.prototype.readingInFull = function readingInFull(word, withLastWrite = true) {
  return replyText(_kestrin_reading_in_full(this.at, word, withLastWrite));
};
=======
  // Every case of a text (every line followed by "\n"), each run from a
  // fresh Load on a machine of its own: { summary, cases: [{ name, line,
  // state, verdict, hint, checks: [{ line, text, state, verdict, where }] }],
  // unreadable: [{ line, text, state, verdict, where }] }; no cases for a
  // text without "; case" lines.
  cases: (text) => reply(_kestrin_cases(put(text))),
});
>>>>>>> cases
