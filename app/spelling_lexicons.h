// The user's spelling dictionaries: where the spelling service keeps the
// words the user adds ("userdic.tlx" in the user file directory, unless
// the user keeps a dictionary folder of his own).
#pragma once

class CTX;

// Names the spelling service's settings group and, when it knows no user
// dictionary yet, makes "userdic.tlx" in the user file directory its user
// dictionary. 0, or -1 (nothing changed) without a user file directory.
int fwSetupSpellingLexicons(CTX& ctx);
