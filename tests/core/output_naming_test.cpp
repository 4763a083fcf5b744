/*
 * Checks how each job's pair of paths is formed: where the _s suffix goes, which characters are
 * lowercased, and how the single-file and batch pairs differ under each NamingMode.
 */
#include "output_naming.h"

#include <gtest/gtest.h>

namespace ambrell {
namespace {

// Only the name after the last slash is searched, in any letter case. So /a.jpg.d/b.jpg changes
// only b, a name without .jpg comes back unchanged, and a name already ending in _s gains another.
TEST(SuffixedPath, InsertsBeforeTheFirstJpgOfTheFileName) {
  const struct {
    const char* path;
    const char* suffixed;
  } cases[] = {
      {"/pics/dog.jpg", "/pics/dog_s.jpg"},
      {"/pics/IMG_0001.JPG", "/pics/IMG_0001_s.JPG"},
      {"/pics/Cat.Jpg", "/pics/Cat_s.Jpg"},
      {"/pics/x.jpg.jpg", "/pics/x_s.jpg.jpg"},
      {"/a.jpg.d/b.jpg", "/a.jpg.d/b_s.jpg"},
      {"/a.jpg.d/readme", "/a.jpg.d/readme"},
      {"a_s.jpg", "a_s_s.jpg"},
      {"/照片/猫.jpg", "/照片/猫_s.jpg"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SuffixedPath(c.path), c.suffixed) << c.path;
}

// Only A to Z are folded; neighbouring ASCII punctuation and letters outside ASCII pass through
// unchanged.
TEST(LowerAscii, TouchesOnlyAToZ) {
  EXPECT_EQ(LowerAscii("D:/Pics/Cat.JPG"), "d:/pics/cat.jpg");
  EXPECT_EQ(LowerAscii("照片ÄÖ_Z@[`{"), "照片ÄÖ_z@[`{");
}

// In Suffix mode the single-file output name is lowercased while the folder keeps its case, so
// /Pics/Cat.JPG gives /Pics/cat_s.jpg. Overwrite returns the chosen path for both halves.
TEST(OutputPathSingle, OpensTheListedFileAndNamesTheCopyInLowerCase) {
  const struct {
    const char* selected;
    NamingMode naming;
    PathPair paths;
  } cases[] = {
      {"/Pics/Cat.JPG", NamingMode::Suffix, {"/Pics/Cat.JPG", "/Pics/cat_s.jpg"}},
      {"/Pics/Cat.JPG", NamingMode::Overwrite, {"/Pics/Cat.JPG", "/Pics/Cat.JPG"}},
      {"/Pics/dog.jpg", NamingMode::Suffix, {"/Pics/dog.jpg", "/Pics/dog_s.jpg"}},
      {"/A.JPG.D/B.JPG", NamingMode::Suffix, {"/A.JPG.D/B.JPG", "/A.JPG.D/b_s.jpg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputPathSingle(c.selected, c.naming), c.paths) << c.selected;
}

// The batch pair keeps the listed name's case, giving DOG_s.JPG, and joins with a slash even after
// the folder /, giving //root.jpg.
TEST(OutputPathBatch, JoinsFolderAndNameAsListed) {
  const struct {
    const char* folder;
    const char* name;
    NamingMode naming;
    PathPair paths;
  } cases[] = {
      {"/Pics", "dog.jpg", NamingMode::Suffix, {"/Pics/dog.jpg", "/Pics/dog_s.jpg"}},
      {"/Pics", "DOG.JPG", NamingMode::Suffix, {"/Pics/DOG.JPG", "/Pics/DOG_s.JPG"}},
      {"/Pics", "dog.jpg", NamingMode::Overwrite, {"/Pics/dog.jpg", "/Pics/dog.jpg"}},
      {"/", "root.jpg", NamingMode::Suffix, {"//root.jpg", "//root_s.jpg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputPathBatch(c.folder, c.name, c.naming), c.paths) << c.name;
}

}  // namespace
}  // namespace ambrell
