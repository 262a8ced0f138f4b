// A typed command's reply reaches the page twice: as the command's answer and as the
// "dialogue-event" the assistant sends for every reply it records. Whichever comes first shows the
// bubble; the other finds it here and shows nothing. The answer may carry a note in front of the
// recorded reply ("<note> <reply>"), so an answer matches a reply it ends with.

// A partner that has not come within this time is not coming (a failed send is dropped).
export const PAIRING_MS = 10000;
// At most this many unpaired bubbles are remembered on each side.
const REMEMBERED = 50;

const shownByEvent = []; // { message, bubble, at }: replies shown while a command was in flight
const shownByAnswer = []; // { message, at }: answers shown before their event
let commandsInFlight = 0;

const answers = (answer, reply) => answer === reply || (reply !== "" && answer.endsWith(` ${reply}`));

function forgetOld(list, now) {
  while (list.length && (now - list[0].at > PAIRING_MS || list.length > REMEMBERED)) list.shift();
}

function takeFirst(list, matches) {
  const index = list.findIndex(matches);
  return index < 0 ? undefined : list.splice(index, 1)[0];
}

export function commandSent() {
  commandsInFlight += 1;
}

export function commandSettled() {
  commandsInFlight = Math.max(0, commandsInFlight - 1);
}

// The assistant's dialogue event. `show(message)` adds the bubble and returns it; it is not
// called when the answer already showed this reply.
export function replyEvent(message, show) {
  const now = Date.now();
  forgetOld(shownByAnswer, now);
  if (takeFirst(shownByAnswer, (entry) => answers(entry.message, message))) return;
  const bubble = show(message);
  if (commandsInFlight > 0) shownByEvent.push({ message, bubble, at: now });
}

// A command's answer. When its event came first, that bubble is given the answer's full text;
// otherwise `show(answer)` adds the bubble and the event to come is expected.
export function replyAnswer(answer, show, setText) {
  const now = Date.now();
  forgetOld(shownByEvent, now);
  const shown = takeFirst(shownByEvent, (entry) => answers(answer, entry.message));
  if (shown) {
    if (shown.message !== answer && shown.bubble) setText(shown.bubble, answer);
    return;
  }
  show(answer);
  shownByAnswer.push({ message: answer, at: now });
  forgetOld(shownByAnswer, now);
}
