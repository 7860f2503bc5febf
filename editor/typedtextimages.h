#pragma once

class CodeBlock;
class QString;

// Field images of texts typed into argument slots, for slots filled without
// the user typing (a project being read). Programs repeat the same few numbers
// in many slots: they share one image, kept in a bounded cache.
namespace TypedTextImages {

// Gives the slot the image and size a fresh input field holding the text
// would give it. Does nothing without a widget application or a theme.
void show(CodeBlock *block, const QString &text);

} // namespace TypedTextImages
