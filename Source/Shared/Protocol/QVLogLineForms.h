#pragma once

// What the server's log says in its own lines and its readers look for. A manager's
// comment is written as a line of the server's own ("(seconds)  : text") whose text
// begins with the comment label, each of its lines alike: the server never begins a
// note of its own so, so a reader tells a comment from the server's notes and from its
// status block, and a comment can pass for neither. A reader that knows nothing of
// the label reads "Comment" as the field and the rest, colons and all, as the text.

namespace QVLogForm {
inline constexpr char kCommentLabel[] = "Comment: ";
} // namespace QVLogForm
