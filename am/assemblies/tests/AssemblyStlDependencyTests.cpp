/*
 * Exercises the assembly that hangs on a mesh as a dependency: how it is found, made and replaced,
 * how it widens the part's box, follows mesh copies and texture removal, and is stored in the
 * native file. GetInstance is the way in throughout, with true to make a missing instance and
 * false to just look. One test starts this same program again as a child. A variable initialised
 * before main sees the environment variable set for that child, runs the file check and ends the
 * process, so no test runs there.
 */
#include "AssemblyFixtures.h"

#include "am/assemblies/AssemblyStlDependency.h"
#include "triangles/data/mesh/MValidity.h"
#include "triangles/io/native/MStlFileIO.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace TrevAM;
using namespace AssembliesTest;

TEST(AssemblyStlDependency, InstancesAreFoundMadeReplacedAndDestroyed)
{
    MStlBase mesh;
    // Looking with false must not create anything, so the mesh still has no persister afterwards.
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&mesh, false), nullptr);
    EXPECT_EQ(mesh.GetDependenciesSax().GetNumPersisters(), 0u);
    AssemblyStlDependency* first = AssemblyStlDependency::GetInstance(&mesh, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&mesh, true), first);
    EXPECT_EQ(first->GetParent(), &mesh);
    // The main component stands for the part itself, so its shape refers to the very mesh the
    // assembly hangs on.
    EXPECT_EQ(first->GetMainComponent().GetShape().GetStl(), &mesh);
    EXPECT_EQ(first->GetDependencyTagSax(), "AssemblyInfo");

    // A second instance replaces the first, which leaves the mesh's registries.
    first->AddComponent(SubComponentGeneric);
    // The component just added to the first instance makes the zero count below meaningful: the
    // second starts empty and takes nothing over. The persister count stays at 1 because the first
    // one's entry goes as the new one comes.
    AssemblyStlDependency* second = AssemblyStlDependency::CreateInstance(&mesh);
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&mesh, false), second);
    EXPECT_EQ(second->GetNumComponents(), 0u);
    EXPECT_EQ(mesh.GetDependenciesSax().GetNumPersisters(), 1u);

    AssemblyParser parser;
    EXPECT_FALSE(parser.RemoveDependency(nullptr));
    // Removing through the parser has the same effect on the lookup as DestroyInstance: a later
    // GetInstance with false finds nothing.
    EXPECT_TRUE(parser.RemoveDependency(second));
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&mesh, false), nullptr);
    AssemblyStlDependency::GetInstance(&mesh, true);
    AssemblyStlDependency::DestroyInstance(&mesh);
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&mesh, false), nullptr);
    AssemblyStlDependency::DestroyInstance(&mesh); // nothing to destroy
    EXPECT_EQ(mesh.GetDependenciesSax().GetNumPersisters(), 0u);
}

TEST(AssemblyStlDependency, ExtremesIncludeTheSubComponentsAndTheAttributeWordIsLeftAlone)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    // AddTetrahedron spans 10000 in x from the given start. Without an assembly the extended box
    // equals the part's own.
    EXPECT_EQ(mesh.GetProperties().GetExtendedExtremes()[1], 10000);
    AssemblyStlDependency* assembly = AssemblyStlDependency::GetInstance(&mesh, true);
    AssemblyComponent* a = assembly->AddComponent(SubComponentGeneric);
    AddTetrahedron(*a->GetShapeUpdate().GetStl(), 500000);
    AssemblyComponent* nested = a->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    AddTetrahedron(*nested->GetShapeUpdate().GetStl(), -300000);
    InvalidateExtremes(assembly);
    // The part's own box still ends at 10000. The extended one runs from -300000, given by the
    // nested component, to 500000 + 10000 = 510000, given by its parent.
    EXPECT_EQ(mesh.GetProperties().GetExtremes()[1], 10000);
    EXPECT_EQ(mesh.GetProperties().GetExtendedExtremes()[0], -300000);
    EXPECT_EQ(mesh.GetProperties().GetExtendedExtremes()[1], 510000);

    // Adding and removing components makes the part's box be computed again.
    AssemblyComponent* far = assembly->AddComponent(SubComponentGeneric);
    // The triangles arrive after AddComponent, but the box is not read in between, so the
    // computation at the next read includes them: 900000 + 10000.
    AddTetrahedron(*far->GetShapeUpdate().GetStl(), 900000);
    EXPECT_EQ(mesh.GetProperties().GetExtendedExtremes()[1], 910000);
    assembly->GetComponentsUpdate().RemoveComponent(far);
    // The far component no longer counts, so the maximum falls back to 510000. A box that merely
    // grew would stay at 910000.
    EXPECT_EQ(mesh.GetProperties().GetExtendedExtremes()[1], 510000);

    MStlTriangle& triangle = mesh.GetMainSurface()->GetBeginTriangle()->element;
    // A nonzero pattern, so that clearing or rewriting the word in either hook would show. Both
    // hooks return true and must leave it as it is.
    std::uint16_t word = 0xBEEF;
    EXPECT_TRUE(assembly->OnStlImportHandleExtraWord(triangle, word));
    EXPECT_TRUE(assembly->OnStlExportHandleExtraWord(triangle, word));
    EXPECT_EQ(word, 0xBEEF);
}

TEST(AssemblyStlDependency, ClonesCarryAFreshEqualAssembly)
{
    MStlBase source;
    AddTetrahedron(source, 0);
    AssemblyStlDependency* assembly = AssemblyStlDependency::GetInstance(&source, true);
    BuildFixtureTree(*assembly);
    MStlTexture* onPart = AddTexture(source, "Knurl");
    assembly->GetMainComponentUpdate().GetSurfaceTexturesUpdate().AddSurfaceTexture(onPart);

    MStlBase target;
    // The target starts with an assembly of its own holding one component. The count of 2 after
    // the copy shows that the source's tree replaces it; merging would give 3.
    AssemblyStlDependency::GetInstance(&target, true)->AddComponent(SubComponentGeneric);
    target.Copy(source, nullptr);
    // The instance is looked up again after Copy, since the one made before it may no longer be
    // the mesh's assembly.
    AssemblyStlDependency* copy = AssemblyStlDependency::GetInstance(&target, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Bracket assembly");
    EXPECT_EQ(copy->GetComments(), assembly->GetComments());
    ASSERT_EQ(copy->GetNumComponents(), 2u);
    EXPECT_EQ(copy->GetComponent(0)->GetName(), "A");
    EXPECT_EQ(copy->GetComponent(0)->GetSubComponents().GetNumComponents(), 2u);
    // References to the part must be moved over to the target. A copy still pointing at the source
    // would depend on the source's lifetime.
    EXPECT_EQ(copy->GetMainComponent().GetShape().GetStl(), &target);
    ASSERT_EQ(copy->GetMainComponent().GetSurfaceTextures().GetSurfaceTextures().size(), 1u);
    MStlTexture const* copied =
        copy->GetMainComponent().GetSurfaceTextures().GetSurfaceTextures()[0]->GetTexture();
    ASSERT_NE(copied, nullptr);
    // The entry refers to the target's own counterpart of the texture, not to the one on the
    // source mesh.
    EXPECT_EQ(copied->GetStl(), &target);
}

TEST(AssemblyStlDependency, ADestroyedTextureDropsOneMainComponentEntry)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    MStlTexture* shared = AddTexture(mesh, "Shared");
    AssemblyStlDependency* assembly = AssemblyStlDependency::GetInstance(&mesh, true);
    SurfaceTextures& main = assembly->GetMainComponentUpdate().GetSurfaceTexturesUpdate();
    main.AddSurfaceTexture(shared);
    // Adding the same texture twice makes two entries. Removing the texture takes away one of
    // them, from 2 to 1.
    main.AddSurfaceTexture(shared);
    mesh.GetTextureFactory(false)->RemoveTexture(shared);
    EXPECT_EQ(assembly->GetMainComponent().GetSurfaceTextures().GetSurfaceTextures().size(), 1u);

    // A texture that only a sub-component refers to removes nothing, but the assembly is marked.
    AssemblyComponent* sub = assembly->AddComponent(SubComponentGeneric);
    MStlTexture* other = AddTexture(mesh, "Other");
    sub->GetSurfaceTexturesUpdate().AddSurfaceTexture(other);
    // The bit is validated after the sub-component and its entry are set up, so the removal alone
    // can make it invalid.
    MValidityBit bit(&assembly->GetValidity());
    bit.SetValidated();
    mesh.GetTextureFactory(false)->RemoveTexture(other);
    EXPECT_FALSE(bit.IsValid());
    EXPECT_EQ(sub->GetSurfaceTextures().GetSurfaceTextures().size(), 1u);
    EXPECT_EQ(assembly->GetMainComponent().GetSurfaceTextures().GetSurfaceTextures().size(), 1u);
}

// The section starts with its type text of 12 characters, followed by 8 bytes holding the file
// offset where the section ends, then the payload. With the text at offset 100, the end field is
// at 112, the payload at 120 and the end value is 121, as the payload is a single byte.
TEST(AssemblyStlDependency, NativeSectionIsOneZeroByteWithoutAssemblyAndRemovesOneOnLoad)
{
    MStlBase plain;
    AddTetrahedron(plain, 0);
    std::string const bytes = TrevTest::ReadBytes(SaveNativeFile(plain, "plain.native"));
    std::size_t const type = bytes.find("AssemblyInfo");
    ASSERT_NE(type, std::string::npos);
    std::size_t const payload = type + 12 + 8;
    std::uint64_t end = 0;
    // Copied bytewise because the field may lie at an address not aligned for a 64-bit integer.
    std::memcpy(&end, &bytes[type + 12], 8);
    EXPECT_EQ(end, payload + 1);
    EXPECT_EQ(bytes[payload], '\0');

    MStlBase withAssembly;
    // The mesh that is loaded into already has an assembly, so finding none afterwards shows that
    // the zero byte removes it and is not just skipped.
    AssemblyStlDependency::GetInstance(&withAssembly, true);
    std::string const path = ScratchPath("plain2.native");
    TrevTest::WriteBytes(path, bytes);
    ASSERT_EQ(LoadNativeFile(path, withAssembly), 0);
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&withAssembly, false), nullptr);
}

// In a child started by FreshProcessKeepsTheAssemblySection, before any test runs and so before anything
// asked for the assembly's slot: the native file named by the environment must keep its assembly. The
// child ends here with 0 when it does.
namespace
{

// Each failure has its own exit code, so the parent can tell the step: 2 when the section's plugin
// is not registered, 3 when the file does not load, 4 when the assembly is absent or its comments
// differ.
int CheckFreshProcess(char const* path)
{
    bool registered = false;
    // Done before the file is loaded and before GetInstance is called, so registration cannot be a
    // side effect of either.
    for (MStlFileIOPlugin* plugin : MStlFileIOPlugin::GetPlugins())
        registered = registered || plugin->GetTypeString() == "AssemblyInfo";
    if (!registered)
        return 2;
    MStlBase mesh;
    if (LoadNativeFile(path, mesh) != 0)
        return 3;
    AssemblyStlDependency* assembly = AssemblyStlDependency::GetInstance(&mesh, false);
    // The conditional binds more loosely than &&, so this reads as (found and equal) ? 0 : 4, and
    // a null pointer gives 4 without being dereferenced.
    return assembly != nullptr && assembly->GetComments() == "kept" ? 0 : 4;
}

// The lambda runs while static objects are initialised, ahead of main. With the variable set,
// _exit ends the process at once, without static destructors or exit handlers. Without it,
// start-up goes on as usual.
int const g_freshProcess = [] {
    if (char const* path = std::getenv("TREV_ASSEMBLY_NATIVE_FILE"))
        _exit(CheckFreshProcess(path));
    return 0;
}();

} // namespace

TEST(AssemblyStlDependency, FreshProcessKeepsTheAssemblySection)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    AssemblyStlDependency::GetInstance(&mesh, true)->SetComments("kept");
    std::string const path = SaveNativeFile(mesh, "fresh.native");
    // readlink writes no terminating zero. The array is cleared and one byte is held back, so the
    // path is terminated whatever its length.
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // The variable is set for this one command, so the parent's environment stays unchanged. The
    // quotes keep paths with spaces whole, and error output is captured for the failure message.
    auto const result = RunTool("TREV_ASSEMBLY_NATIVE_FILE='" + path + "' '" + std::string(self) + "' 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
}

TEST(AssemblyStlDependency, TextureClonerCarriesSurfaceTextureSettingsAlong)
{
    MStlBase source;
    AddTetrahedron(source, 0);
    MStlTexture* texture = AddTexture(source, "Grip");
    SurfaceTexture* entry = AssemblyStlDependency::GetInstance(&source, true)
                                ->GetMainComponentUpdate()
                                .GetSurfaceTexturesUpdate()
                                .AddSurfaceTexture(texture);
    // Recognisable settings, to be looked for on the copies.
    entry->GetParametersUpdate().m_dispWhite = 777;
    entry->GetParametersUpdate().m_forSlicingOnly = true;
    // The cloner has to exist before image properties are copied, since the copying is what it
    // follows. It stays alive to the end of the test because later copies count on it.
    AssemblyStlDependency::Stl3DTextureCloner cloner(source);
    EXPECT_EQ(AssemblyStlDependency::Stl3DTextureCloner::_GetAssemblyTexture(source, *texture), entry);

    MStlBase target, next;
    AddTetrahedron(target, 0);
    AddTetrahedron(next, 0);
    MStlTexture* copy = target.GetTextureFactory(true)->AddTexture();
    // The target has no assembly yet. Copying the image properties must create one along with an
    // entry for the new texture, as nothing else here asks for it.
    copy->CopyImageProperties(*texture);
    EXPECT_EQ(cloner.GetNumCloners(), 1u);
    SurfaceTexture const* carried =
        AssemblyStlDependency::Stl3DTextureCloner::_GetAssemblyTexture(target, *copy);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->GetParameters().m_dispWhite, 777);
    EXPECT_TRUE(carried->GetParameters().m_forSlicingOnly);
    copy->CopyImageProperties(*texture); // already carried: not added twice
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&target, false)
                  ->GetMainComponent()
                  .GetSurfaceTextures()
                  .GetSurfaceTextures()
                  .size(),
              1u);
    // Clones of the clone are followed too.
    next.GetTextureFactory(true)->AddTexture()->CopyImageProperties(*copy);
    // The settings came to the target by way of the cloner, and this third mesh is filled from the
    // target's texture, not from the original. So following has to extend to textures that were
    // themselves copies.
    ASSERT_NE(AssemblyStlDependency::GetInstance(&next, false), nullptr);
    EXPECT_EQ(AssemblyStlDependency::GetInstance(&next, false)
                  ->GetMainComponent()
                  .GetSurfaceTextures()
                  .GetSurfaceTextures()
                  .size(),
              1u);
}
