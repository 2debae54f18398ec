// The module: its instance and name, procedure instances, and entry points that are not there.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/kernel.h"
#include "win16.h"

namespace {

using namespace win16::kernel;

// Checks how the module is looked up by name, how exports are found, and how procedure instances
// are counted. SomeProc is never called; it only serves as an address to compare. The module name
// and exports outlive a test, so each test that changes them puts them back.
LRESULT CALLBACK SomeProc(void) { return 7; }

TEST(Module, InstanceAndName) {
    EXPECT_NE(ModuleInstance(), nullptr);
    EXPECT_EQ(GetModuleHandle("ORVANEL"), ModuleInstance());
    // Neither case nor the file extension matters to the lookup.
    EXPECT_EQ(GetModuleHandle("orvanel.scr"), ModuleInstance());
    EXPECT_EQ(GetModuleHandle("PENWIN"), nullptr);
    SetModuleName("OTHER");
    EXPECT_EQ(GetModuleHandle("other"), ModuleInstance());
    EXPECT_EQ(GetModuleHandle("ORVANEL"), nullptr);
    SetModuleName("ORVANEL");
    char buf[8];
    int n = GetModuleFileName(ModuleInstance(), buf, sizeof buf);
    // The buffer of 8 takes 7 characters and the terminator; the result leaves the terminator out.
    EXPECT_EQ(n, 7);
    EXPECT_EQ(std::strlen(buf), 7u);
}

TEST(Module, GetProcAddressFindsOnlyWhatIsThere) {
    EXPECT_EQ(GetProcAddress(nullptr, "RegisterPenApp"), nullptr);  // the pen extension is absent
    EXPECT_EQ(GetProcAddress(ModuleInstance(), "RegisterPenApp"), nullptr);
    HINSTANCE pen = WORD_HANDLE(HINSTANCE, 0x2222);
    SetModuleExport(pen, "RegisterPenApp", SomeProc);
    EXPECT_EQ(GetProcAddress(pen, "registerpenapp"), SomeProc);
    // An export set on a null module is not kept.
    SetModuleExport(nullptr, "RegisterPenApp", SomeProc);
    EXPECT_EQ(GetProcAddress(nullptr, "RegisterPenApp"), nullptr);
    // Setting a null procedure removes the export.
    SetModuleExport(pen, "RegisterPenApp", nullptr);
    EXPECT_EQ(GetProcAddress(pen, "RegisterPenApp"), nullptr);
}

TEST(Module, ProcInstancesAreCounted) {
    auto before = ProcInstanceCounts();
    FARPROC p = MakeProcInstance(SomeProc, ModuleInstance());
    // The instance is the procedure's own address, not a thunk.
    EXPECT_EQ(p, SomeProc);
    EXPECT_EQ(ProcInstanceCounts().live, before.live + 1);
    FreeProcInstance(p);
    // Freed twice on purpose: the second call adds a double free and must not lower the live count
    // again.
    FreeProcInstance(p);
    auto after = ProcInstanceCounts();
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.doubleFrees, before.doubleFrees + 1);
}

}  // namespace
