#include "form1.h"

namespace velmora {

void TForm1::OpenClick() {}
void TForm1::SaveAsClick() {}
void TForm1::InsertffClick() {}
void TForm1::WczytajClick() {}
void TForm1::LadujClick() {}

}  // namespace velmora
