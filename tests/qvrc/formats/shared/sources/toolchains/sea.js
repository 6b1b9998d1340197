console.log("hello from a single executable");
