#pragma once

class QMdiArea;

// What a frame that did not end normally left: the unsaved changes its recovery journals kept.
namespace Recovery {

// Offers the journals that no running frame holds, once: Yes opens each as a modified document in
// `workspace` (and the untouched start document there goes), No removes them, and Cancel (Esc,
// or closing the box) leaves them for the next start. Journals that are
// damaged or cut short are recovered as far as they are whole, and the user is told.
void OfferLeftWork(QMdiArea *workspace);

} // namespace Recovery
