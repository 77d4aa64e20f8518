#pragma once

// The fixture of the tests that draw on the OpenGL 2 device: a headless GL context of the test's own and a
// validated device on it, made afresh for every test. Where no context can be made the test is skipped.
// A fixture that adds its own set-up calls SetUp() first and returns when Ready() is false.

#include "rendering/ogl2/Device.h"

#include "HeadlessGlContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace TrevOgl2Test
{

class OnDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _gl = std::make_unique<HeadlessGlContext>();
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        _device = TrevSDK::Rendering::Ogl2::CreateDevice(TrevSDK::Rendering::DebugConfiguration(), false);
        ASSERT_TRUE(_device->Validate());
    }
    void TearDown() override { _device.reset(); }

    /// False once SetUp skipped the test or failed to make the device.
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    std::unique_ptr<HeadlessGlContext> _gl;
    std::shared_ptr<TrevSDK::Rendering::Ogl2::Device> _device;
};

} // namespace TrevOgl2Test
