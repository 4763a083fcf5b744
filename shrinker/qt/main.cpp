// ambrell: browse folders, preview JPEG pictures and write reduced copies of them.
#include "application.h"
#include "texts.h"
#include "tform1.h"

int main(int argc, char** argv) {
  platform::Application application(argc, argv);
  application.SetTitle(ambrell::texts::kApplicationTitle);
  ambrell::TForm1 form;
  return application.Run(form);
}
