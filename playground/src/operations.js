// The robot's operations, as their table (base/operations.def) gives them:
// the build writes the table into the page as JSON (operations.json), and
// this reads it, so that the palette and the editor name every operation the
// compiler knows, and no other.

/** [{name, does, result, words}], in the table's order. */
export const OPERATIONS = JSON.parse(document.getElementById("robot-operations").textContent);
