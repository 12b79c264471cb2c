#pragma once

// The whole multibody model in one include.

#include "modelcore/body.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/ground.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/primitive.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_base.hpp"
#include "modelcore/varn_model.hpp"
