// The file-manager plugin: serves its host over standard input and output.
#include "adaptor.h"

int main() {
  sdk::surecHazirla();
  auto e = sdk::Yeni("dosya-yoneticisi");
  e->Havuz(4);
  dosya::kaydet(*e);
  (void)e->Calistir(sdk::standartGiris(), sdk::standartCikis());
  return 0;
}
