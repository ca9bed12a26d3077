#pragma once

// Which keys type into text boxes and dialog fields. Qt types the letter of a key held with Alt
// when no menu or control takes Alt with it (Alt+H, where Help has no access key): one slip
// would replace a whole selection. A key with Alt never types here; Alt goes on opening menus
// and reaching controls by their access keys, and AltGr (Ctrl+Alt on Windows) still types.
namespace TypingKeys {

// From then on, for the whole application; again is once.
void keepAltFromTyping();

} // namespace TypingKeys
