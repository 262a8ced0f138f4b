// At most one call of each command in flight per page: a poll that comes round while the last
// call is still pending skips that command, so answers never pile up behind a slow store.
import { invoke } from "./native.js";

const pending = new Set();

// Calls the command unless a call of it is pending; resolves with {value} or {error}, or with
// null when the call was skipped.
export async function invokeOnce(command, args = {}, fallbacks = undefined) {
  if (pending.has(command)) return null;
  pending.add(command);
  try {
    return { value: await invoke(command, args, fallbacks) };
  } catch (error) {
    return { error };
  } finally {
    pending.delete(command);
  }
}
