// The textbases of the tests of link-field, picture and rich-text boxes: a
// shelf with an Image, a Rich Text and a Link field to the publishers, and
// the publishers, whose Code (term indexed) is the field the link names and
// whose Name is indexed by words only.
#pragma once

#include <string>

namespace proptest {

// Title, Cover (Image), Blurb (Rich Text), Publisher (Link to publishers'
// Code).
inline constexpr char kShelfDefinition[] = R"([textbase]
format=1
description=Shelf
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Cover
type=7
index=0x1b
[field 3]
name=Blurb
type=16
index=0x1b
[field 4]
name=Publisher
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
)";

// Code, Name; a test adds its own fields after them.
inline constexpr char kPublishersDefinition[] = R"([textbase]
format=1
description=Publishers
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Name
type=1
index=0x300
)";

}  // namespace proptest
