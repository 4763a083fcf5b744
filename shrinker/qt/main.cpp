// ambrell: browse folders, preview JPEG pictures and write reduced copies of them.
#include "application.h"
#include "texts.h"
#include "tform1.h"

int main(int argc, char** argv) {
  platform::Application application(argc, argv);
  application.SetTitle(ambrell::texts::kApplicationTitle);
  // A folder or a picture to open at, as a file manager hands it over.
  const QStringList arguments = QCoreApplication::arguments();
  ambrell::TForm1 form(arguments.size() > 1 ? arguments[1] : QString());
  return application.Run(form);
}
