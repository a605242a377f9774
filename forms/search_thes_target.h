// CSearchThesTarget: what the Search Thesaurus dialog pastes a chosen term
// through. The index browser and the choices browser implement it: each
// pastes the term into its own target and counts it.
#pragma once

#include <string>

class CSearchThesTarget {
 public:
  virtual ~CSearchThesTarget() = default;
  // Pastes a thesaurus term into the browser's target with the Search
  // Thesaurus button that chose it (3121 Paste, 3077 Replace); nonzero when
  // the target took it.
  virtual int PasteThesaurusTerm(const std::string& term, unsigned command) = 0;
};
